// The statement utilities as the product ships them (bundled and minified), timed in plain Node:
// vitest's bench runs the development transform in a worker and reads two to three times slower.
//   npx rolldown bench/statements.bundle.ts --file /tmp/statements-bench.mjs --format esm --minify
//   node /tmp/statements-bench.mjs
// Prints p50 / p95 per call on the 1 MB script of statements.bench.ts; asserts nothing.

import { splitStatements, statementAtCaret, statementToRun } from '../src/console/statements/index.ts';
import { buildScript, editedCopies } from './statementsScript.ts';
import { printFigures } from './figure.ts';

const script = buildScript(10_000);
const edited = editedCopies(script);
function time(name: string, f: (text: string) => void) {
  for (let i = 0; i < 5; i++) f(edited());
  const runs: number[] = [];
  for (let i = 0; i < 30; i++) { const text = edited(); const t0 = performance.now(); f(text); runs.push(performance.now() - t0); }
  runs.sort((a, b) => a - b);
  printFigures('statements (bundled, Node)', `${name}: p50 ${runs[15]!.toFixed(1)} ms, p95 ${runs[28]!.toFixed(1)} ms (${(script.length / 1e6 / (runs[15]! / 1000)).toFixed(0)} MB/s at p50)`);
}
time('splitStatements (soft starts)', (t) => splitStatements(t));
time('splitStatements (hard only)', (t) => splitStatements(t, false));
time('statementAtCaret, middle', (t) => statementAtCaret(t, Math.floor(t.length / 2)));
time('statementToRun, end', (t) => statementToRun(t, null, script.length, 'current'));
