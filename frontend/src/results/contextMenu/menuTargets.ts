// Which rows and cells a grid menu acts on, and where it opens. Row numbers are indexes into
// the result's rows; columns are display positions.

import type { CellRect } from '../copySql/types.ts';

export interface SelectionSnapshot {
  selectedRows: readonly number[];
  /** The normalised cell range, or null. */
  range: CellRect | null;
}

export interface MenuClick {
  row: number;
  /** Display column of the clicked cell; null for a row number. */
  column: number | null;
}

export interface RowMenuTargets {
  /** The selection once the menu is open. */
  selection: SelectionSnapshot;
  /** Rows the menu acts on, ascending. */
  rowIndexes: number[];
}

const ascending = (rows: Iterable<number>) => [...new Set(rows)].sort((a, b) => a - b);

function contains(range: CellRect | null, row: number, column: number): boolean {
  return !!range && row >= range.minRow && row <= range.maxRow && column >= range.minCol && column <= range.maxCol;
}

function rangeRows(range: CellRect, rowCount: number): number[] {
  const rows: number[] = [];
  for (let row = Math.max(0, range.minRow); row <= range.maxRow && row < rowCount; row += 1) rows.push(row);
  return rows;
}

/** The selection change and target rows of a right click in a table view. */
export function rowMenuTargets(before: SelectionSnapshot, click: MenuClick, rowCount: number): RowMenuTargets {
  const { row, column } = click;
  let range: CellRect | null;
  if (column === null) range = null;
  else range = contains(before.range, row, column) ? before.range : { minRow: row, maxRow: row, minCol: column, maxCol: column };

  let selectedRows = before.selectedRows;
  let rowIndexes: number[];
  if (selectedRows.length > 0 && selectedRows.includes(row)) rowIndexes = ascending(selectedRows);
  else if (
    column !== null &&
    before.range &&
    before.range.maxRow > before.range.minRow &&
    row >= before.range.minRow &&
    row <= before.range.maxRow
  ) {
    rowIndexes = rangeRows(before.range, rowCount);
  } else if (column === null) {
    selectedRows = [row];
    rowIndexes = [row];
  } else rowIndexes = [row];
  return { selection: { selectedRows, range }, rowIndexes };
}

/** Rows of the INSERT, UPDATE and DELETE entries. */
export function rowStatementRows(selection: SelectionSnapshot, clickedRow: number, menuRows: readonly number[], rowCount: number): number[] {
  const { selectedRows, range } = selection;
  if (selectedRows.length > 1 && selectedRows.includes(clickedRow)) return ascending(selectedRows);
  if (range && range.maxRow > range.minRow && clickedRow >= range.minRow && clickedRow <= range.maxRow) {
    return rangeRows(range, rowCount);
  }
  return ascending(menuRows);
}

export interface MenuBox {
  width: number;
  height: number;
}

export const ROW_MENU_ON_CELL: MenuBox = { width: 220, height: 310 };
export const ROW_MENU_ON_NUMBER: MenuBox = { width: 220, height: 150 };
export const CELL_MENU: MenuBox = { width: 180, height: 150 };

/** The pointer, or pulled back from the right and bottom edges when the menu would not fit. */
export function menuPosition(
  pointer: { x: number; y: number },
  window: { width: number; height: number },
  box: MenuBox,
): { x: number; y: number } {
  const x = pointer.x + box.width > window.width ? window.width - box.width - 10 : pointer.x;
  const y = pointer.y + box.height > window.height ? window.height - box.height - 10 : pointer.y;
  return { x, y };
}
