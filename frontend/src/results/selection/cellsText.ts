// The tab-separated text of a cell range, mapped from display columns to result columns.

import { copyText } from '../grid/cellText.ts';
import type { NormalizedRange } from './selectionModel.ts';

export function rangeCellsText(
  rows: readonly (readonly unknown[])[],
  range: NormalizedRange,
  displayColumnIndexes: readonly number[],
): string {
  const lines: string[] = [];
  for (let r = range.minRow; r <= range.maxRow; r++) {
    const row = rows[r];
    if (!row) continue;
    const cells: string[] = [];
    for (let c = range.minCol; c <= range.maxCol; c++) {
      const source = displayColumnIndexes[c];
      if (source === undefined) continue;
      cells.push(copyText(row[source]));
    }
    lines.push(cells.join('\t'));
  }
  return lines.join('\n');
}
