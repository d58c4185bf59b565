// What a chart draws, from the rows the results panel shows: numeric columns, default axes and
// the records handed to the charting component.

export type Cell = unknown;

export const CHART_ROW_LIMIT = 50;

/** A finite number, or a non-blank text that converts as a whole to one; else null. */
export function numericValue(value: Cell): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value !== 'string' || value.trim() === '') return null;
  const number = Number(value);
  return Number.isFinite(number) ? number : null;
}

/** Result columns (in result order) where at least one row holds a numeric value. */
export function numericColumns(columns: readonly string[], rows: readonly (readonly Cell[])[]): string[] {
  return columns.filter((_name, index) => rows.some((row) => numericValue(row[index]) !== null));
}

/** The rows in the panel's display order. */
export function chartRows<T>(rows: readonly T[], displayOrder: readonly number[]): T[] {
  return displayOrder.flatMap((index) => (index >= 0 && index < rows.length ? [rows[index] as T] : []));
}

export interface Axes {
  x: string;
  y: string[];
}

/** X: the first column that is not numeric, else the first; Y: the first numeric column. */
export function defaultAxes(columns: readonly string[], numeric: readonly string[]): Axes {
  const x = columns.find((name) => !numeric.includes(name)) ?? columns[0] ?? '';
  return { x, y: numeric.length > 0 ? [numeric[0] as string] : [] };
}

/** After a refresh: choices that still fit stay, the rest fall back to the defaults. */
export function axesAfterRefresh(previous: Axes, columns: readonly string[], numeric: readonly string[]): Axes {
  const fallback = defaultAxes(columns, numeric);
  const x = columns.includes(previous.x) ? previous.x : fallback.x;
  const kept = previous.y.filter((name) => numeric.includes(name));
  return { x, y: kept.length > 0 ? kept : fallback.y };
}

export interface ChartRecord {
  x: Cell;
  /** One value per Y column, in order. */
  y: (number | null)[];
}

export function chartRecords(columns: readonly string[], rows: readonly (readonly Cell[])[], axes: Axes): ChartRecord[] {
  const xIndex = columns.indexOf(axes.x);
  const yIndexes = axes.y.map((name) => columns.indexOf(name));
  return rows.map((row) => ({
    x: xIndex >= 0 ? row[xIndex] : null,
    y: yIndexes.map((index) => (index >= 0 ? numericValue(row[index]) : null)),
  }));
}

/** Flat records for the charting component: "x" and "y0", "y1" … */
export function seriesData(records: readonly ChartRecord[]): Record<string, Cell>[] {
  return records.map((record) => {
    const flat: Record<string, Cell> = { x: record.x === null || record.x === undefined ? '' : String(record.x) };
    record.y.forEach((value, index) => {
      flat[`y${index}`] = value;
    });
    return flat;
  });
}

/** X values as they read, for the slices a pie can hide. */
export function xTexts(columns: readonly string[], rows: readonly (readonly Cell[])[], x: string): Set<string> {
  const index = columns.indexOf(x);
  return new Set(rows.map((row) => cellText(index >= 0 ? row[index] : null)));
}

export function cellText(value: Cell): string {
  return value === null || value === undefined ? '' : String(value);
}
