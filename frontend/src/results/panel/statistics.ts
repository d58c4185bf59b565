// SUM / AVG / MIN / MAX / CELLS over the selected rectangle.

import type { NormalizedRange } from '../selection/selectionModel.ts';

export interface SelectionStatistics {
  cellCount: number;
  rowCount: number;
  numericCount: number;
  sum: number | null;
  average: number | null;
  min: number | null;
  max: number | null;
}

/** Finite numbers, finite big integers, and texts that read as a whole finite number. */
export function numericValue(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'bigint') {
    const n = Number(value);
    return Number.isFinite(n) ? n : null;
  }
  if (typeof value === 'string') {
    if (value.trim() === '') return null;
    const n = Number(value);
    return Number.isFinite(n) ? n : null;
  }
  return null;
}

export function selectionStatistics(
  rows: readonly (readonly unknown[])[],
  range: NormalizedRange,
  displayColumnIndexes: readonly number[],
): SelectionStatistics {
  let cellCount = 0;
  let rowCount = 0;
  let numericCount = 0;
  let sum = 0;
  let min = Infinity;
  let max = -Infinity;
  for (let r = range.minRow; r <= range.maxRow; r++) {
    const row = rows[r];
    if (!row) continue;
    rowCount++;
    for (let c = range.minCol; c <= range.maxCol; c++) {
      const source = displayColumnIndexes[c];
      if (source === undefined) continue;
      cellCount++;
      const n = numericValue(row[source]);
      if (n === null) continue;
      numericCount++;
      sum += n;
      if (n < min) min = n;
      if (n > max) max = n;
    }
  }
  const usable = numericCount > 0 && Number.isFinite(sum);
  return {
    cellCount,
    rowCount,
    numericCount,
    sum: usable ? sum : null,
    average: usable ? sum / numericCount : null,
    min: usable ? min : null,
    max: usable ? max : null,
  };
}

export function formatStatistic(value: number | null, locale?: string): string {
  if (value === null) return '\u2014';
  if (Number.isInteger(value)) return Object.is(value, -0) ? '0' : value.toLocaleString('en-US', { useGrouping: false, maximumFractionDigits: 0 });
  return value.toLocaleString(locale, { maximumFractionDigits: 12 });
}
