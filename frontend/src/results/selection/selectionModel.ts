// The grid's selection rules as pure transitions, so the store and the tests share them.
// Row numbers are indexes into the result's rows; column numbers are display positions.

export interface CellRange {
  startRow: number;
  startCol: number;
  endRow: number;
  endCol: number;
}

export interface NormalizedRange {
  minRow: number;
  maxRow: number;
  minCol: number;
  maxCol: number;
}

export interface CellPos {
  row: number;
  col: number;
}

export interface ViewSelection {
  selectedRows: ReadonlySet<number>;
  selectedCellRange: CellRange | null;
  anchor: CellPos | null;
  lastClickedRow: number | null;
}

export const EMPTY_SELECTION: ViewSelection = {
  selectedRows: new Set<number>(),
  selectedCellRange: null,
  anchor: null,
  lastClickedRow: null,
};

export interface Modifiers {
  shiftKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
}

export function normalizeRange(range: CellRange | null): NormalizedRange | null {
  if (!range) return null;
  return {
    minRow: Math.min(range.startRow, range.endRow),
    maxRow: Math.max(range.startRow, range.endRow),
    minCol: Math.min(range.startCol, range.endCol),
    maxCol: Math.max(range.startCol, range.endCol),
  };
}

export function rangeContains(range: NormalizedRange | null, row: number, col: number): boolean {
  return !!range && row >= range.minRow && row <= range.maxRow && col >= range.minCol && col <= range.maxCol;
}

export function rowClick(state: ViewSelection, row: number, mods: Modifiers): ViewSelection {
  const toggle = mods.ctrlKey || mods.metaKey;
  let rows: Set<number>;
  if (mods.shiftKey && state.lastClickedRow !== null) {
    rows = toggle ? new Set(state.selectedRows) : new Set<number>();
    const lo = Math.min(state.lastClickedRow, row);
    const hi = Math.max(state.lastClickedRow, row);
    for (let r = lo; r <= hi; r++) rows.add(r);
  } else if (toggle) {
    rows = new Set(state.selectedRows);
    if (rows.has(row)) rows.delete(row);
    else rows.add(row);
  } else {
    rows = new Set([row]);
  }
  return { ...state, selectedRows: rows, selectedCellRange: null, lastClickedRow: row };
}

/** A primary press on a cell; `drag` tells whether a drag selection starts. */
export function cellMouseDown(state: ViewSelection, row: number, col: number, mods: Modifiers): { state: ViewSelection; drag: boolean } {
  const cleared = { ...state, selectedRows: new Set<number>() };
  const anchor = state.anchor ?? (state.selectedCellRange ? { row: state.selectedCellRange.startRow, col: state.selectedCellRange.startCol } : null);
  if (mods.shiftKey && anchor) {
    return {
      state: { ...cleared, anchor, selectedCellRange: { startRow: anchor.row, startCol: anchor.col, endRow: row, endCol: col } },
      drag: false,
    };
  }
  return {
    state: { ...cleared, anchor: { row, col }, selectedCellRange: { startRow: row, startCol: col, endRow: row, endCol: col } },
    drag: true,
  };
}

export function extendRange(state: ViewSelection, row: number, col: number): ViewSelection {
  if (!state.selectedCellRange) return state;
  const r = state.selectedCellRange;
  if (r.endRow === row && r.endCol === col) return state;
  return { ...state, selectedCellRange: { ...r, endRow: row, endCol: col } };
}

/** Makes the cell the whole range unless it already lies inside it (context menus). */
export function focusCellIfOutside(state: ViewSelection, row: number, col: number): ViewSelection {
  if (rangeContains(normalizeRange(state.selectedCellRange), row, col)) return state;
  return { ...state, anchor: { row, col }, selectedCellRange: { startRow: row, startCol: col, endRow: row, endCol: col } };
}

/**
 * The row the row-data view opens for: the range's end row, else the smallest selected row,
 * else the last clicked row.
 */
export function rowForRowData(state: ViewSelection): number | null {
  if (state.selectedCellRange) return state.selectedCellRange.endRow;
  if (state.selectedRows.size > 0) return Math.min(...state.selectedRows);
  return state.lastClickedRow;
}
