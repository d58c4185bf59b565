// Column positions, the visible window of rows and columns, and hit testing.

import type { ColumnWidthMode } from '../../shell/settings/settingsRecord.ts';
import type { DisplayColumn } from './columns.ts';
import { FALLBACK_COLUMN_WIDTH, HORIZONTAL_MARGIN, ROW_HEIGHT, ROW_NUMBER_WIDTH } from './constants.ts';

export interface ColumnMetric extends DisplayColumn {
  left: number;
  width: number;
}

export interface GridMetrics {
  columns: ColumnMetric[];
  totalWidth: number;
}

/** Width lookup: the column key, then the source index, then the name. */
export function widthOf(column: DisplayColumn, widths: Readonly<Record<string, number>>): number {
  return widths[column.key] ?? widths[String(column.sourceIndex)] ?? widths[column.name] ?? FALLBACK_COLUMN_WIDTH;
}

export function buildMetrics(
  columns: readonly DisplayColumn[],
  widths: Readonly<Record<string, number>>,
  userSized: ReadonlySet<string>,
  viewportWidth: number,
  mode: ColumnWidthMode,
): GridMetrics {
  const base = columns.map((c) => widthOf(c, widths));
  const natural = ROW_NUMBER_WIDTH + base.reduce((sum, w) => sum + w, 0);
  let extra = 0;
  if (mode === 'fill') {
    const spare = viewportWidth - natural - 1;
    const stretchable = columns.filter((c) => !userSized.has(c.key)).length;
    if (spare > 0 && stretchable > 0) extra = spare / stretchable;
  }
  let left = ROW_NUMBER_WIDTH;
  const out: ColumnMetric[] = columns.map((c, i) => {
    const width = base[i]! + (userSized.has(c.key) ? 0 : extra);
    const metric = { ...c, left, width };
    left += width;
    return metric;
  });
  return { columns: out, totalWidth: left };
}

export function visibleRowRange(scrollTop: number, viewportHeight: number, rowCount: number): { first: number; last: number } {
  const first = Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - 2);
  const last = Math.min(rowCount - 1, Math.ceil((scrollTop + viewportHeight) / ROW_HEIGHT));
  return { first, last };
}

/** Columns within the viewport plus the painting margin; P(i) is the offset of column i from the data start. */
export function visibleColumnRange(
  columns: readonly ColumnMetric[],
  scrollLeft: number,
  viewportWidth: number,
): { first: number; last: number } {
  if (columns.length === 0) return { first: 0, last: -1 };
  const offset = (i: number) => (i < columns.length ? columns[i]!.left : columns[columns.length - 1]!.left + columns[columns.length - 1]!.width) - ROW_NUMBER_WIDTH;
  const low = scrollLeft - (HORIZONTAL_MARGIN + ROW_NUMBER_WIDTH);
  let lo = 0;
  let hi = columns.length - 1;
  let first = columns.length;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (offset(mid + 1) >= low) {
      first = mid;
      hi = mid - 1;
    } else lo = mid + 1;
  }
  const high = scrollLeft + viewportWidth + HORIZONTAL_MARGIN;
  lo = first;
  hi = columns.length - 1;
  let last = first - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (offset(mid) < high) {
      last = mid;
      lo = mid + 1;
    } else hi = mid - 1;
  }
  return { first, last };
}

export interface GridHit {
  /** Position in the display order. */
  displayIndex: number;
  rowIndex: number;
  displayRowNumber: number;
  /** Null on the row-number cell. */
  column: ColumnMetric | null;
}

/** The column at a content x (scrollLeft already added), or null outside the columns. */
export function columnAt(columns: readonly ColumnMetric[], contentX: number, clamp: boolean): ColumnMetric | null {
  if (columns.length === 0) return null;
  const first = columns[0]!;
  const lastCol = columns[columns.length - 1]!;
  if (contentX < first.left) return clamp ? first : null;
  if (contentX >= lastCol.left + lastCol.width) return clamp ? lastCol : null;
  let lo = 0;
  let hi = columns.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (columns[mid]!.left <= contentX) lo = mid;
    else hi = mid - 1;
  }
  return columns[lo]!;
}

export function hitTest(
  x: number,
  y: number,
  scrollLeft: number,
  scrollTop: number,
  order: readonly number[],
  columns: readonly ColumnMetric[],
  clamp = false,
): GridHit | null {
  if (order.length === 0) return null;
  let position = Math.floor((scrollTop + y) / ROW_HEIGHT);
  if (position < 0) {
    if (!clamp) return null;
    position = 0;
  }
  if (position >= order.length) {
    if (!clamp) return null;
    position = order.length - 1;
  }
  const base = { displayIndex: position, rowIndex: order[position]!, displayRowNumber: position + 1 };
  if (x < ROW_NUMBER_WIDTH && !clamp) return { ...base, column: null };
  const column = columnAt(columns, scrollLeft + Math.max(x, ROW_NUMBER_WIDTH), clamp);
  if (!column) return null;
  return { ...base, column };
}

/** Pixels per frame the drag scroll moves when the pointer is `distance` px from an edge (within 48). */
export function autoScrollStep(distance: number): number {
  const EDGE = 48;
  if (distance >= EDGE) return 0;
  return Math.max(4, Math.ceil(((EDGE - Math.max(0, distance)) / EDGE) * 24));
}
