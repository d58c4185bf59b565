// Which result columns the grid shows, and the key widths and stored order are kept under.

export interface DisplayColumn {
  /** Position among the shown columns. */
  position: number;
  /** Index in the result's `columns`. */
  sourceIndex: number;
  name: string;
  key: string;
}

/** Name, U+0000, source index: two columns of the same name stay apart. */
export function columnKey(name: string, sourceIndex: number): string {
  return `${name}\u0000${sourceIndex}`;
}

export function displayColumns(columns: readonly string[], hidden: readonly number[] | undefined): DisplayColumn[] {
  const hiddenSet = new Set((hidden ?? []).filter((i) => Number.isInteger(i) && i >= 0 && i < columns.length));
  // Hiding everything would leave an empty grid that cannot be undone from the grid itself.
  const showAll = hiddenSet.size >= columns.length;
  const out: DisplayColumn[] = [];
  columns.forEach((name, sourceIndex) => {
    if (!showAll && hiddenSet.has(sourceIndex)) return;
    out.push({ position: out.length, sourceIndex, name, key: columnKey(name, sourceIndex) });
  });
  return out;
}

/** Display columns in the stored order (keys missing from `order` keep result order at the end). */
export function orderColumns(columns: readonly DisplayColumn[], order: readonly string[]): DisplayColumn[] {
  const rank = new Map(order.map((key, i) => [key, i]));
  const sorted = [...columns].sort((a, b) => (rank.get(a.key) ?? Infinity) - (rank.get(b.key) ?? Infinity) || a.sourceIndex - b.sourceIndex);
  return sorted.map((c, position) => ({ ...c, position }));
}
