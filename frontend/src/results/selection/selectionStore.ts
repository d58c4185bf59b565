// Per workspace: the grid selection of every result view, the drag in progress and the open
// grid context menus. Views are keyed by view id (table tab id or result tab id).

import { createProjectStoreRegistry } from '../../shell/workspace/projectStoreRegistry.ts';
import { rangeCellsText } from './cellsText.ts';
import {
  cellMouseDown,
  EMPTY_SELECTION,
  extendRange,
  focusCellIfOutside,
  normalizeRange,
  rangeContains,
  rowClick,
  type Modifiers,
  type NormalizedRange,
  type ViewSelection,
} from './selectionModel.ts';

export interface CellDragState {
  isDragging: boolean;
  tabId: string;
  startRow: number;
  startCol: number;
}

/** Menu of a console result's cell. */
export interface CellMenuState {
  x: number;
  y: number;
  tabId: string;
  clickedRowIndex: number;
  displayRowIndex: number;
}

/** Menu of a table view's row or cell. */
export interface RowMenuState {
  x: number;
  y: number;
  tabId: string;
  rowIndexes: number[];
  clickedRowIndex: number;
  displayRowIndex: number;
  tableName: string;
  dbName: string;
  showCellItems: boolean;
}

export interface SelectionState {
  views: Record<string, ViewSelection>;
  cellDragState: CellDragState | null;
  /** Source column indexes in display order, per view, as the grid shows them. */
  displayColumnIndexes: Record<string, number[]>;
  contextMenu: RowMenuState | null;
  cellContextMenu: CellMenuState | null;

  selectionOf(viewId: string): ViewSelection;
  setSelection(viewId: string, selection: ViewSelection): void;
  handleRowClick(event: Modifiers, row: number, viewId: string): void;
  /** Primary button only; gives whether a drag selection started. */
  handleCellMouseDown(event: Modifiers & { button: number }, row: number, col: number, viewId: string): boolean;
  handleCellMouseEnter(row: number, col: number, viewId: string): void;
  endDrag(): void;
  isCellInSelectedRange(viewId: string, row: number, col: number): boolean;
  getEffectiveCellRange(viewId: string): NormalizedRange | null;
  getSelectedCellsText(viewId: string, rows: readonly (readonly unknown[])[]): string;
  /** Makes the cell the range unless it lies in the range already (used before opening a menu). */
  focusCellIfOutside(viewId: string, row: number, col: number): void;
  clearSelectionOnResultChange(viewId: string): void;
  clearByIds(viewIds: readonly string[]): void;
  setDisplayColumnIndexes(viewId: string, indexes: number[] | null): void;
  setContextMenu(menu: RowMenuState | null): void;
  setCellContextMenu(menu: CellMenuState | null): void;
  closeMenus(): void;
}

export const selectionStores = createProjectStoreRegistry<SelectionState>(() => (set, get) => {
  const put = (viewId: string, selection: ViewSelection) =>
    set((state) => (state.views[viewId] === selection ? state : { views: { ...state.views, [viewId]: selection } }));
  return {
    views: {},
    cellDragState: null,
    displayColumnIndexes: {},
    contextMenu: null,
    cellContextMenu: null,

    selectionOf: (viewId) => get().views[viewId] ?? EMPTY_SELECTION,
    setSelection: put,
    handleRowClick: (event, row, viewId) => put(viewId, rowClick(get().selectionOf(viewId), row, event)),
    handleCellMouseDown: (event, row, col, viewId) => {
      if (event.button !== 0) return false;
      const { state, drag } = cellMouseDown(get().selectionOf(viewId), row, col, event);
      put(viewId, state);
      set({ cellDragState: drag ? { isDragging: true, tabId: viewId, startRow: row, startCol: col } : null });
      return drag;
    },
    handleCellMouseEnter: (row, col, viewId) => {
      const drag = get().cellDragState;
      if (!drag?.isDragging || drag.tabId !== viewId) return;
      put(viewId, extendRange(get().selectionOf(viewId), row, col));
    },
    endDrag: () => {
      if (get().cellDragState) set({ cellDragState: null });
    },
    isCellInSelectedRange: (viewId, row, col) => rangeContains(get().getEffectiveCellRange(viewId), row, col),
    getEffectiveCellRange: (viewId) => normalizeRange(get().selectionOf(viewId).selectedCellRange),
    getSelectedCellsText: (viewId, rows) => {
      const range = get().getEffectiveCellRange(viewId);
      if (!range) return '';
      const columns = get().displayColumnIndexes[viewId] ?? [];
      return rangeCellsText(rows, range, columns);
    },
    focusCellIfOutside: (viewId, row, col) => put(viewId, focusCellIfOutside(get().selectionOf(viewId), row, col)),
    clearSelectionOnResultChange: (viewId) => {
      if (!get().views[viewId]) return;
      put(viewId, EMPTY_SELECTION);
    },
    clearByIds: (viewIds) =>
      set((state) => {
        const views = { ...state.views };
        const columns = { ...state.displayColumnIndexes };
        for (const id of viewIds) {
          delete views[id];
          delete columns[id];
        }
        const drag = state.cellDragState && viewIds.includes(state.cellDragState.tabId) ? null : state.cellDragState;
        return { views, displayColumnIndexes: columns, cellDragState: drag };
      }),
    setDisplayColumnIndexes: (viewId, indexes) =>
      set((state) => {
        const current = state.displayColumnIndexes[viewId];
        if (indexes && current && current.length === indexes.length && current.every((v, i) => v === indexes[i])) return state;
        const next = { ...state.displayColumnIndexes };
        if (indexes) next[viewId] = indexes;
        else delete next[viewId];
        return { displayColumnIndexes: next };
      }),
    setContextMenu: (menu) => set({ contextMenu: menu, cellContextMenu: null }),
    setCellContextMenu: (menu) => set({ cellContextMenu: menu, contextMenu: null }),
    closeMenus: () => set({ contextMenu: null, cellContextMenu: null }),
  };
});

export function useViewSelection(projectId: string, viewId: string): ViewSelection {
  return selectionStores.use(projectId, (state) => state.views[viewId] ?? EMPTY_SELECTION);
}

export { EMPTY_SELECTION, normalizeRange, rangeContains, type Modifiers, type NormalizedRange, type ViewSelection };
export type { CellRange, CellPos } from './selectionModel.ts';
