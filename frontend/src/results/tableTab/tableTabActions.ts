// What a table tab does: load, re-query with a filter, limit and sort, stop, and the
// statements the results panel needs. Only a tab's latest request may write its answer.

import { isCancelError } from '../../bridge/client.ts';
import { i18next } from '../../i18n/index.ts';
import { useSettingsStore } from '../../shell/settings/settingsStore.ts';
import { workspaceTabsStores } from '../../shell/workspace/workspaceTabsStore.ts';
import { createLatestRequestGuard } from '../../ui/latestRequest.ts';
import { firstSortKey, type SortDirection } from '../filter/filterText.ts';
import { rewriteSort } from '../filter/sortRewrite.ts';
import { rememberWhereCondition } from '../filter/whereHistoryStore.ts';
import { readColumnDetails, showColumnsQuery, type ColumnDetails } from './columnDetails.ts';
import { buildTableCountQuery, buildTableExportQuery, buildTableSelect, clampLimit } from './tableQueries.ts';
import { messageOf, runTableRequest, type TimedResult } from './tableRequest.ts';
import { patchTableTab, tableTabOf, type TableTab, type TableTabPatch } from './tableTabRecord.ts';

const guard = createLatestRequestGuard();
const queryKey = (tabId: string) => `table-query:${tabId}`;

/** Hooks for what lives elsewhere (the grid's selection of the view). */
const viewSelectionClearers = new Set<(projectId: string, tabId: string) => void>();
export function onTableSortCleared(clear: (projectId: string, tabId: string) => void): () => void {
  viewSelectionClearers.add(clear);
  return () => viewSelectionClearers.delete(clear);
}

export function defaultPageSize(): number {
  const size = useSettingsStore.getState().defaultDisplayLimit;
  return Number.isFinite(size) && size > 0 ? size : 200;
}

export function effectiveLimit(tab: Pick<TableTab, 'limit'>): number {
  return clampLimit(tab.limit && tab.limit > 0 ? tab.limit : defaultPageSize());
}

function outcomeStatus({ result, ms }: TimedResult, limit: number): TableTabPatch {
  if (result.error) {
    return { result: null, isError: true, status: i18next.t('query.errorPrefix', { message: result.error }) };
  }
  if (result.isExec) {
    return { result, isError: false, status: i18next.t('query.rowsAffected', { count: result.rowsAffected, ms }) };
  }
  const key = result.rows.length >= limit ? 'query.rowsReadMaybeMore' : 'query.rowsRead';
  return { result, isError: false, status: i18next.t(key, { count: result.rows.length, ms }) };
}

function failureStatus(error: unknown): TableTabPatch {
  return { result: null, isError: true, status: i18next.t('query.errorPrefix', { message: messageOf(error) }) };
}

async function loadColumnDetails(projectId: string, tabId: string, tab: TableTab): Promise<ColumnDetails> {
  const none: ColumnDetails = { columnDetails: {}, primaryKeyColumns: [], uniqueKeyColumns: [] };
  try {
    const { result } = await runTableRequest(projectId, tabId, showColumnsQuery(tab.dbName, tab.tableName ?? ''));
    if (result.error) throw new Error(result.error);
    return readColumnDetails(result);
  } catch (error) {
    if (isCancelError(error)) throw error;
    console.error('Failed to load column details', error);
    return none;
  }
}

/** A newly opened table tab: its first page, then its column details and primary key. */
export async function loadTableTab(projectId: string, tabId: string): Promise<void> {
  const opened = tableTabOf(projectId, tabId);
  if (!opened) return;
  const limit = effectiveLimit(opened);
  const filter = opened.filter ?? '';
  const query = buildTableSelect({ database: opened.dbName, table: opened.tableName ?? '', filter, limit });
  patchTableTab(projectId, tabId, {
    filter,
    limit,
    query,
    isExecuting: true,
    isError: false,
    status: i18next.t('query.executing'),
  });
  const isLatest = guard.begin(queryKey(tabId));
  let answer: TimedResult;
  try {
    answer = await runTableRequest(projectId, tabId, query);
  } catch (error) {
    if (isLatest() && !isCancelError(error)) patchTableTab(projectId, tabId, { ...failureStatus(error), isExecuting: false });
    return;
  }
  if (!isLatest()) return;
  const outcome = outcomeStatus(answer, limit);
  let details: ColumnDetails;
  try {
    details = await loadColumnDetails(projectId, tabId, opened);
  } catch {
    // Stopped during the column lookup: the rows that arrived stay, with the stop's status.
    if (isLatest()) patchTableTab(projectId, tabId, { result: outcome.result ?? null });
    return;
  }
  if (!isLatest()) return;
  patchTableTab(projectId, tabId, { ...outcome, ...details, isExecuting: false });
}

export interface RequeryOptions {
  filter: string;
  limit?: number | null;
  sortColumn?: string;
  sortDirection?: SortDirection | '';
}

export async function requeryTable(projectId: string, tabId: string, options: RequeryOptions): Promise<void> {
  const tab = tableTabOf(projectId, tabId);
  if (!tab) return;
  const limit = clampLimit(options.limit && options.limit > 0 ? options.limit : defaultPageSize());
  const sortColumn = options.sortColumn ?? '';
  const sortDirection = options.sortDirection ?? '';
  const query = buildTableSelect({
    database: tab.dbName,
    table: tab.tableName ?? '',
    filter: options.filter,
    limit,
    sortColumn,
    sortDirection,
  });
  patchTableTab(projectId, tabId, {
    query,
    filter: options.filter,
    limit,
    sortColumn,
    sortDirection,
    totalRows: null,
    isLoadingTotalRows: false,
    isExecuting: true,
    status: i18next.t('query.executing'),
  });
  const isLatest = guard.begin(queryKey(tabId));
  let outcome: TableTabPatch;
  try {
    outcome = outcomeStatus(await runTableRequest(projectId, tabId, query), limit);
  } catch (error) {
    if (!isLatest() || isCancelError(error)) return;
    outcome = failureStatus(error);
  }
  if (!isLatest()) return;
  patchTableTab(projectId, tabId, { ...outcome, isExecuting: false });
}

/** Enter in the WHERE bar: remember the condition, sort by its first ORDER BY item, run. */
export function applyTableFilter(projectId: string, tabId: string, filter: string, limit?: number | null): Promise<void> {
  const tab = tableTabOf(projectId, tabId);
  if (!tab) return Promise.resolve();
  void rememberWhereCondition(projectId, tab.dbName, tab.tableName ?? '', filter);
  const key = firstSortKey(filter);
  return requeryTable(projectId, tabId, {
    filter,
    limit: limit ?? tab.limit,
    sortColumn: key?.column ?? '',
    sortDirection: key?.direction ?? '',
  });
}

/** Re-runs with a filter that is not remembered (clear, time shortcuts); the sort follows its ORDER BY. */
export function runTableFilter(projectId: string, tabId: string, filter: string): Promise<void> {
  const tab = tableTabOf(projectId, tabId);
  if (!tab) return Promise.resolve();
  const key = firstSortKey(filter);
  return requeryTable(projectId, tabId, {
    filter,
    limit: tab.limit,
    sortColumn: key?.column ?? '',
    sortDirection: key?.direction ?? '',
  });
}

export function refreshTable(projectId: string, tabId: string, limit?: number): Promise<void> {
  const tab = tableTabOf(projectId, tabId);
  if (!tab) return Promise.resolve();
  return requeryTable(projectId, tabId, {
    filter: tab.filter ?? '',
    limit: limit ?? tab.limit,
    sortColumn: tab.sortColumn ?? '',
    sortDirection: (tab.sortDirection ?? '') as SortDirection | '',
  });
}

export function handleSortData(projectId: string, tabId: string, column: string, direction: SortDirection | null): Promise<void> {
  const tab = tableTabOf(projectId, tabId);
  if (!tab) return Promise.resolve();
  const sorted = rewriteSort(tab.filter ?? '', column, direction);
  for (const clear of viewSelectionClearers) clear(projectId, tabId);
  return requeryTable(projectId, tabId, { ...sorted, limit: tab.limit });
}

export function stopTableExecution(projectId: string, tabId: string): void {
  const store = workspaceTabs(projectId);
  store.runningQueries[tabId]?.cancel('manual-stop');
  store.setRunningQuery(tabId, null);
  if (tableTabOf(projectId, tabId)?.isExecuting) {
    patchTableTab(projectId, tabId, { isExecuting: false, isError: false, status: i18next.t('query.stoppedByUser') });
  }
}

export function getTableExportQuery(tab: TableTab): string {
  return buildTableExportQuery({
    database: tab.dbName,
    table: tab.tableName ?? '',
    filter: tab.filter ?? '',
    sortColumn: tab.sortColumn ?? '',
    sortDirection: tab.sortDirection ?? '',
  });
}

export function getTableCountQuery(tab: TableTab): string {
  return buildTableCountQuery(tab.dbName, tab.tableName ?? '', tab.filter ?? '');
}

/** Answers for a closed tab are dropped. */
export function forgetTableTab(tabId: string): void {
  guard.invalidate(queryKey(tabId));
}

function workspaceTabs(projectId: string) {
  return workspaceTabsStores.get(projectId).getState();
}
