// A table view, DDL view or SQL script open inside a project's workspace.

import type { QueryResult } from '../../bridge/records.ts';

export type WorkspaceTabType = 'table' | 'ddl' | 'script';

/** One run of a console: the fields the results panel reads and patches. */
export interface ResultTab {
  id: string;
  name: string;
  query?: string;
  resultQuery?: string;
  limit?: number;
  result?: QueryResult | null;
  columnDetails?: Record<string, string>;
  status?: string;
  isExecuting?: boolean;
  isError?: boolean;
  totalRows?: number | null;
  isLoadingTotalRows?: boolean;
  sortColumn?: string;
  sortDirection?: 'asc' | 'desc' | '';
  hiddenColumnIndexes?: number[];
  /** A run's lines, one per statement, on a tab without rows. */
  runSummary?: string[];
  [field: string]: unknown;
}

export interface WorkspaceTab {
  id: string;
  type: WorkspaceTabType;
  name: string;
  dbName: string;
  tableName?: string;
  query: string;
  isPersisted?: boolean;
  dirty?: boolean;
  scriptFolderId?: string;
  isExecuting?: boolean;
  isError?: boolean;
  status?: string;
  result?: QueryResult | null;
  resultTabs?: ResultTab[];
  activeResultTabId?: string;
  filter?: string;
  limit?: number;
  totalRows?: number | null;
  sortColumn?: string;
  sortDirection?: 'asc' | 'desc' | '';
  columnDetails?: Record<string, string>;
  resultQuery?: string;
  isLoadingTotalRows?: boolean;
  primaryKeyColumns?: string[];
  uniqueKeyColumns?: string[];
  hiddenColumnIndexes?: number[];
}

export function tableTabId(projectId: string, database: string, table: string): string {
  return `table-${projectId}-${database}-${table}`;
}

export function ddlTabId(projectId: string, database: string, table: string): string {
  return `ddl-${projectId}-${database}-${table}`;
}

export const SCRIPT_TAB_PREFIX = 'script-';

export function newScriptTabId(projectId: string, now: number): string {
  return `${SCRIPT_TAB_PREFIX}${projectId}-${now}`;
}
