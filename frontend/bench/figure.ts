// Every UI benchmark prints its figures through here: one "FIGURE <group>|<text>" line each,
// which tools/bench.sh gathers into its one table.

export function printFigures(group: string, ...lines: string[]): void {
  for (const line of lines) console.log(`FIGURE ${group}|${line.trim()}`);
}
