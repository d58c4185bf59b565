// Running SQL for a tab: a console's goes to its own session (consoleRun.ts); other tabs' run
// statement by statement on the pool, with progress, stop and the final status.

import { isCancelError } from '../../bridge/client.ts';
import type { QueryResult } from '../../bridge/records.ts';
import { i18next } from '../../i18n/index.ts';
import { useSettingsStore } from '../../shell/settings/settingsStore.ts';
import type { ResultTab, WorkspaceTab } from '../../shell/workspace/workspaceTab.ts';
import { applyRowLimit, normalizeRowLimit, splitStatementTexts } from '../statements/index.ts';
import { editorHandleFor } from '../editor/editorHandle.ts';
import { columnDetailsFrom, showColumnsQuery } from './columnDetails.ts';
import { notifyResultTabRerun } from './resultTabHooks.ts';
import { newResultTabId, nextResultTabName, withResultTab } from './resultTabs.ts';
import { runConsole, stopConsoleRuns } from './consoleRun.ts';
import { runTabQuery } from './runners.ts';
import { locateRunText } from './statementPlace.ts';
import { finalStatus, progressStatus, type Translate } from './statusText.ts';
import { tableReadBy } from './tableRead.ts';
import { execKey, requestTokens } from './tokens.ts';
import { findResultTab, findTab, patchResultTab, selectedDatabase, tabsState } from './workspaceContext.ts';

const t: Translate = (key, values) => i18next.t(key, values);

const defaultLimit = () => useSettingsStore.getState().defaultDisplayLimit;

function failedAnswer(message: string): QueryResult {
  return { rowsTruncated: false, columns: [], columnTypes: {}, rows: [], error: message, warning: '', time: 0, rowsAffected: 0, isExec: false };
}

function textToRun(projectId: string, tab: WorkspaceTab, text: string | undefined): string {
  if (text !== undefined) return text;
  const editor = editorHandleFor(projectId);
  if (tabsState(projectId).activeTabId === tab.id && editor?.tabId() === tab.id) return editor.getSelectedText() || editor.getValue();
  return tab.query;
}

/** Where the run's text stands in the editor on screen, so the failing statement can be marked. */
function editorPlace(projectId: string, tabId: string, sql: string): { origin?: number; editorText?: string } {
  const editor = editorHandleFor(projectId);
  if (!editor || editor.tabId() !== tabId) return {};
  const editorText = editor.getValue();
  const origin = locateRunText(editorText, sql, editor.caret());
  return origin === undefined ? {} : { origin, editorText };
}

type RunPatch = Partial<ResultTab> & Partial<WorkspaceTab>;

/** Marks the target as running and returns how to patch it; the result tab id when there is one. */
function startTarget(projectId: string, tab: WorkspaceTab, sql: string, total: number, resultTabId?: string) {
  const store = tabsState(projectId);
  const running: RunPatch = {
    query: sql,
    totalRows: null,
    isLoadingTotalRows: false,
    sortColumn: undefined,
    sortDirection: undefined,
    status: progressStatus(t, 1, total),
    isError: false,
    isExecuting: true,
  };
  if (tab.type !== 'script') {
    store.updateTab(tab.id, running);
    return { resultTabId: undefined, patch: (patch: RunPatch) => store.updateTab(tab.id, patch) };
  }
  const existing = resultTabId ? tab.resultTabs?.find((result) => result.id === resultTabId) : undefined;
  let targetId: string;
  if (existing) {
    targetId = existing.id;
    notifyResultTabRerun(projectId, targetId);
    store.updateTab(tab.id, { activeResultTabId: targetId });
    patchResultTab(projectId, tab.id, targetId, running);
  } else {
    store.setSqlResultsMinimized(false);
    const current = tab.resultTabs ?? [];
    targetId = newResultTabId(current, Date.now());
    const fresh: ResultTab = { id: targetId, name: nextResultTabName(current), limit: defaultLimit(), result: null, ...running };
    store.updateTab(tab.id, { resultTabs: withResultTab(current, fresh), activeResultTabId: targetId, isExecuting: true });
  }
  return { resultTabId: targetId, patch: (patch: RunPatch) => patchResultTab(projectId, tab.id, targetId, patch) };
}

function limitFor(projectId: string, tab: WorkspaceTab, resultTabId: string | undefined, limit: number | undefined): number {
  if (tab.type !== 'script') return defaultLimit();
  if (limit !== undefined) return limit;
  const current = resultTabId ? findResultTab(projectId, tab.id, resultTabId) : undefined;
  return current?.limit ?? defaultLimit();
}

/**
 * Runs SQL for a tab: the given text, else (active tab with the editor) the editor's selection or
 * whole text, else the tab's query. A script runs into result tab `resultTabId` when it names one
 * of its result tabs, else into a new one.
 */
export async function executeQueryForTab(projectId: string, tabId: string, text?: string, resultTabId?: string, limit?: number): Promise<void> {
  const tab = findTab(projectId, tabId);
  if (!tab) return;
  const sql = textToRun(projectId, tab, text);
  if (!sql.trim()) return;
  if (tab.type === 'script') return runConsole({ projectId, tabId, sql, resultTabId, limit, ...editorPlace(projectId, tabId, sql) });
  const statements = splitStatementTexts(sql, false);
  if (statements.length === 0) return;
  const isCurrent = requestTokens(projectId).begin(execKey(tabId));
  const total = statements.length;
  const target = startTarget(projectId, tab, sql, total, resultTabId);

  let stopped = false;
  let last: QueryResult | null = null;
  let resultQuery: string | undefined;
  let columnDetails: Record<string, string> = {};
  let totalMs = 0;
  let limitApplied = false;
  let normalizedLimit = normalizeRowLimit(defaultLimit());

  for (let index = 0; index < total; index += 1) {
    const statement = statements[index]!;
    if (!statement.trim()) continue;
    target.patch({ status: progressStatus(t, index + 1, total) });
    const liveTab = findTab(projectId, tabId) ?? tab;
    normalizedLimit = normalizeRowLimit(limitFor(projectId, liveTab, target.resultTabId, limit));
    const limited = applyRowLimit(statement, normalizedLimit);
    try {
      const started = performance.now();
      const answer = await runTabQuery(tabId, projectId, limited.query);
      if (!isCurrent()) {
        stopped = true;
        break;
      }
      totalMs += performance.now() - started;
      limitApplied = limited.limitApplied;
      last = answer;
      if (answer.error) break;
      resultQuery = statement;
      columnDetails = {};
      // The last statement's lookup runs after its rows are on screen (below).
      if (index === total - 1) break;
      const lookup = await lookupColumns(projectId, tabId, statement, isCurrent);
      if (lookup === 'stopped') {
        stopped = true;
        break;
      }
      columnDetails = lookup;
    } catch (error) {
      if (isCancelError(error)) stopped = true;
      else last = failedAnswer(error instanceof Error ? error.message : String(error));
      break;
    }
  }

  if (!isCurrent() || !findTab(projectId, tabId)) return;
  const status = finalStatus(t, { stopped, last, statementCount: total, totalMs, limitApplied, limit: normalizedLimit });
  target.patch({
    isExecuting: false,
    result: last && !last.error ? last : null,
    resultQuery,
    columnDetails,
    status,
    isLoadingTotalRows: false,
    isError: !stopped && !!last?.error,
  });
  // The last statement's rows are on screen; its column descriptions follow.
  if (stopped || !last || last.error || resultQuery === undefined || resultQuery !== statements[total - 1]) return;
  const lookup = await lookupColumns(projectId, tabId, resultQuery, isCurrent);
  if (lookup !== 'stopped' && isCurrent() && findTab(projectId, tabId)) target.patch({ columnDetails: lookup });
}

/** The column descriptions of the table a statement reads, or 'stopped' when the lookup was cancelled or overtaken. */
async function lookupColumns(
  projectId: string,
  tabId: string,
  statement: string,
  isCurrent: () => boolean,
): Promise<Record<string, string> | 'stopped'> {
  const read = tableReadBy(statement);
  const database = read?.database || selectedDatabase(projectId);
  if (!read || !database) return {};
  try {
    const columns = await runTabQuery(tabId, projectId, showColumnsQuery(database, read.table));
    if (!isCurrent()) return 'stopped';
    return columns.error ? {} : columnDetailsFrom(columns).columnDetails;
  } catch (error) {
    // A failed lookup only leaves the columns without descriptions.
    return isCancelError(error) ? 'stopped' : {};
  }
}

/** Stores a result tab's new limit and re-runs its query into it. */
export function applyScriptLimit(projectId: string, tabId: string, resultTabId: string, limit: number): Promise<void> {
  const normalized = normalizeRowLimit(limit);
  patchResultTab(projectId, tabId, resultTabId, { limit: normalized });
  const query = findResultTab(projectId, tabId, resultTabId)?.query ?? '';
  return executeQueryForTab(projectId, tabId, query, resultTabId, normalized);
}

/** Stops whatever the tab runs: cancels its request (the server statement is killed) and says so. */
export function stopTableExecution(projectId: string, tabId: string): void {
  stopConsoleRuns(projectId, tabId);
  const store = tabsState(projectId);
  const request = store.runningQueries[tabId];
  if (request) {
    request.cancel('manual-stop');
    store.setRunningQuery(tabId, null);
  }
  const tab = findTab(projectId, tabId);
  if (!tab) return;
  const stoppedPatch = { isExecuting: false, isError: false, status: t('query.stoppedByUser') };
  for (const result of tab.resultTabs ?? []) {
    if (result.isExecuting) patchResultTab(projectId, tabId, result.id, stoppedPatch);
  }
  if (findTab(projectId, tabId)?.isExecuting) store.updateTab(tabId, tab.type === 'script' ? { isExecuting: false } : stoppedPatch);
}

export function isTabExecuting(tab: WorkspaceTab): boolean {
  return !!tab.isExecuting || !!tab.resultTabs?.some((result) => result.isExecuting);
}
