// The contract between the results panel and the views that host it (console result tabs and
// table tabs). Keep it stable: the console and the table view build on it.

import type { ReactNode } from 'react';
import type { QueryResult } from '../../bridge/records.ts';

export type SortDirection = 'asc' | 'desc';

/**
 * The fields of a table tab or console result tab that the panel reads. The panel writes only
 * through `onPatch` (limit, totalRows, isLoadingTotalRows, sort, hidden columns, isError, status).
 */
export interface ResultView {
  /** View id: the table tab id, or the console's result tab id. */
  id: string;
  name: string;
  /** The SQL that produced the result. */
  query?: string;
  /** Console result tabs: the statement whose result is shown. */
  resultQuery?: string;
  result?: QueryResult | null;
  status?: string;
  isError?: boolean;
  isExecuting?: boolean;
  limit?: number;
  totalRows?: number | null;
  isLoadingTotalRows?: boolean;
  sortColumn?: string;
  sortDirection?: SortDirection | '';
  hiddenColumnIndexes?: number[];
  /** Console result tabs without rows: one line per statement of the run. */
  runSummary?: string[];
  /** Table tabs. */
  dbName?: string;
  tableName?: string;
  filter?: string;
  /** Column name → tooltip text (an object); other shapes are ignored. */
  columnDetails?: unknown;
  primaryKeyColumns?: string[];
  /** Single columns of unique keys that hold no NULL (table tabs). */
  uniqueKeyColumns?: string[];
}

export type ResultViewPatch = Partial<Omit<ResultView, 'id'>>;

/** Everything a grid context menu needs to act on the click. */
export interface GridMenuRequest {
  /** Pointer position in window coordinates. */
  x: number;
  y: number;
  viewId: string;
  view: ResultView;
  /** Index into `view.result.rows`. */
  rowIndex: number;
  /** 1-based number shown in the row-number column. */
  displayRowNumber: number;
  /** Display position of the clicked column; null when the row number was clicked. */
  displayColumn: number | null;
  /** Source index in `result.columns` of the clicked column; null on the row number. */
  sourceColumn: number | null;
  columnName: string | null;
  /** Source column indexes in display order (hidden columns left out). */
  displayColumnIndexes: number[];
  /** Row indexes in display order (after client sort and search). */
  displayOrder: number[];
}

export interface ExportRequest {
  /** "result:" + connection id + ":" + view id. */
  key: string;
  fileBaseName: string;
  connectionId: string;
  query: string;
  result: QueryResult;
  format: 'csv' | 'json';
  /** Present for the selected-rows entries: row indexes, ascending. */
  selectedRowIndexes?: number[];
}

export interface ChartRequest {
  view: ResultView;
  result: QueryResult;
  displayColumnIndexes: number[];
  displayOrder: number[];
}

/** Strip of console result tabs above the grid (script tabs only). */
export interface ResultTabsStrip {
  tabs: { id: string; name: string; isExecuting?: boolean }[];
  activeId: string | null;
  onActivate(id: string): void;
  onClose(id: string): void;
  onContextMenu?(id: string, x: number, y: number): void;
  minimized: boolean;
  onToggleMinimized(): void;
  /** The connection's colour, used as the strip's accent. */
  accentColor?: string;
}

export interface ResultsPanelProps {
  /** Project (= session = connection) id; the selection store and dialogs are per project. */
  projectId: string;
  kind: 'console' | 'table';
  /** Null shows the empty state (console without an active result tab). */
  view: ResultView | null;
  onPatch(patch: ResultViewPatch): void;
  /** Rendered between the result tabs strip and the status bar (the table view's WHERE bar). */
  aboveGrid?: ReactNode;
  /** Console script tabs: the result tabs strip. */
  resultTabs?: ResultTabsStrip;

  /** Console errors: moves the editor's caret to the failing statement. */
  onRevealError?: () => void;

  /** Refresh button; disabled when absent. */
  onRefresh?(): void;
  /**
   * Sort buttons in the header. Table tabs re-query; when absent on a console the panel sorts on the
   * client by patching sortColumn / sortDirection. Direction null clears the sort.
   */
  onSort?(column: string, direction: SortDirection | null): void;
  /** Active sort of a column (table tabs read it from their filter's ORDER BY); defaults to the view's sort fields. */
  sortOf?(column: string): SortDirection | null;
  /** Enter in the LIMIT field, with the parsed limit. Absent: no LIMIT field. */
  onApplyLimit?(limit: number): void;
  /** The statement the count and export use (table SELECT without LIMIT, or the console's last statement). */
  exportQuery?: string;
  /** Row count query; absent means it is built from `exportQuery` (console) or the table name (table). */
  countQuery?: string | null;
  /** Runs generated statements (count, full value); defaults to DBService.ExecuteQuery on projectId. */
  runQuery?(sql: string): Promise<QueryResult>;

  /** Right click on a row number or a cell of a table view (row menu). */
  onRowContextMenu?(request: GridMenuRequest): void;
  /** Right click on a cell of a console result (cell menu). */
  onCellContextMenu?(request: GridMenuRequest): void;

  /** Chart button; disabled when absent. The panel refuses results with more than 50 rows itself. */
  onChart?(request: ChartRequest): void;
  /** While the chart is open: the rows it draws changed (search, sort or a new result). */
  onChartRows?(request: ChartRequest): void;
  /** Whether the chart dialog is open (the grid falls back to table rendering meanwhile). */
  chartOpen?: boolean;
  /** Export menu entries; disabled when absent. */
  onExport?(request: ExportRequest): void;
  /** True while an export with this view's key runs. */
  isExporting?: boolean;
}
