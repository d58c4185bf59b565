// The cell details and row data dialogs: one of each per workspace, opened from the grid,
// its context menus or the keyboard.

import { createProjectStoreRegistry } from '../../shell/workspace/projectStoreRegistry.ts';

export type CellViewMode = 'raw' | 'json' | 'urldecode';

export interface SelectedCell {
  value: unknown;
  column: string;
  previewTruncated: boolean;
  connectionId: string;
  /** Table views: what a full-value load needs to find the row again. */
  dbName?: string;
  tableName?: string;
  columns?: string[];
  rowValues?: unknown[];
  primaryKeyColumns?: string[];
}

export interface RowDataRequest {
  /** Displayed columns only, in display order. */
  rowData: [string, unknown][];
  /** The display row number. */
  rowIndex: number;
  columnTypes: Record<string, string>;
}

export interface ResultDialogsState {
  selectedCell: SelectedCell | null;
  cellViewMode: CellViewMode;
  rowData: RowDataRequest | null;
  setSelectedCell(cell: SelectedCell | null): void;
  setCellViewMode(mode: CellViewMode): void;
  openRowData(request: RowDataRequest | null): void;
}

export const resultDialogStores = createProjectStoreRegistry<ResultDialogsState>(() => (set) => ({
  selectedCell: null,
  cellViewMode: 'raw',
  rowData: null,
  setSelectedCell: (cell) => set({ selectedCell: cell }),
  setCellViewMode: (mode) => set({ cellViewMode: mode }),
  openRowData: (request) => set({ rowData: request }),
}));

/** The row data of one result row: displayed columns in display order. */
export function rowDataRequest(
  columns: readonly string[],
  row: readonly unknown[],
  displayColumnIndexes: readonly number[],
  displayRowNumber: number,
  columnTypes: Readonly<Record<string, string>>,
): RowDataRequest {
  return {
    rowData: displayColumnIndexes.map((i) => [columns[i] ?? '', row[i] ?? null] as [string, unknown]),
    rowIndex: displayRowNumber,
    columnTypes: { ...columnTypes },
  };
}
