// Running a console's SQL on its own session: statements one by one (split as the run markers
// show them), a result tab for every row set, a summary line for every other statement, the
// failing statement named and marked, and runs queued behind the one still running.

import { isCancelError } from '../../bridge/client.ts';
import { DBService } from '../../bridge/methods.ts';
import type { QueryResult } from '../../bridge/records.ts';
import { i18next } from '../../i18n/index.ts';
import { useSettingsStore } from '../../shell/settings/settingsStore.ts';
import type { ResultTab, WorkspaceTab } from '../../shell/workspace/workspaceTab.ts';
import { showToast } from '../../ui/toastStore.ts';
import { errorText } from '../../ui/errorText.ts';
import { applyRowLimit, normalizeRowLimit, splitStatements } from '../statements/index.ts';
import { columnDetailsFrom, showColumnsQuery } from './columnDetails.ts';
import { consoleKey, useConsoleSessions } from './consoleSessions.ts';
import { noteSessionState, runConsoleStatement } from './consoleRunner.ts';
import { notifyResultTabRerun } from './resultTabHooks.ts';
import { newResultTabId, nextResultTabName, withResultTab } from './resultTabs.ts';
import { runQuery } from './runners.ts';
import { errorLine, lineAt, statementLabel } from './statementPlace.ts';
import { tableReadBy } from './tableRead.ts';
import { findResultTab, findTab, patchResultTab, selectedDatabase, tabsState } from './workspaceContext.ts';

type RunKey =
  | 'query.waitingForRun'
  | 'query.executingProgress'
  | 'query.stoppedByUser'
  | 'query.statementFailed'
  | 'query.summaryLine'
  | 'query.runSummary'
  | 'query.rowsAffected'
  | 'query.rowsRead'
  | 'query.rowsReadMaybeMore';
const t = (key: RunKey, values?: Record<string, string | number>) => i18next.t(key, values);
const defaultLimit = () => useSettingsStore.getState().defaultDisplayLimit;

// Runs of one console wait for each other; a stop ends the running one and those queued.
const chains = new Map<string, Promise<void>>();
const stops = new Map<string, number>();

const stopCount = (key: string) => stops.get(key) ?? 0;

/** Ends the running run of a console and every run queued behind it. */
export function stopConsoleRuns(projectId: string, tabId: string): void {
  const key = consoleKey(projectId, tabId);
  stops.set(key, stopCount(key) + 1);
}

/** Resolves once the console's runs (those started so far) have ended. */
export function consoleIdle(projectId: string, tabId: string): Promise<void> {
  return chains.get(consoleKey(projectId, tabId)) ?? Promise.resolve();
}

/** The session's state once a stopped statement has ended (its transaction may stay open). */
export async function refreshConsoleState(projectId: string, tabId: string): Promise<void> {
  try {
    const state = await DBService.GetConsoleState(projectId, tabId);
    noteSessionState(projectId, tabId, state);
  } catch (error) {
    console.error('Failed to read the console session state', error);
  }
}

interface RunTarget {
  /** The run's first tab: progress, then the first row set (or the summary). */
  firstId: string;
  firstUsed: boolean;
  /** The tab that shows the run's progress: the one placed last. */
  currentId: string;
  /** What each placed tab says once the run has moved on. */
  ownStatus: Map<string, string>;
}

function runningPatch(status: string): Partial<ResultTab> {
  return { totalRows: null, isLoadingTotalRows: false, sortColumn: undefined, sortDirection: undefined, status, isError: false, isExecuting: true };
}

function startTarget(projectId: string, tab: WorkspaceTab, sql: string, status: string, resultTabId?: string): RunTarget {
  const store = tabsState(projectId);
  const existing = resultTabId ? tab.resultTabs?.find((result) => result.id === resultTabId) : undefined;
  if (existing) {
    notifyResultTabRerun(projectId, existing.id);
    store.updateTab(tab.id, { activeResultTabId: existing.id });
    patchResultTab(projectId, tab.id, existing.id, { query: sql, runSummary: undefined, ...runningPatch(status) });
    return { firstId: existing.id, firstUsed: false, currentId: existing.id, ownStatus: new Map() };
  }
  store.setSqlResultsMinimized(false);
  const current = tab.resultTabs ?? [];
  const id = newResultTabId(current, Date.now());
  const fresh: ResultTab = { id, name: nextResultTabName(current), query: sql, limit: defaultLimit(), result: null, ...runningPatch(status) };
  store.updateTab(tab.id, { resultTabs: withResultTab(current, fresh), activeResultTabId: id, isExecuting: true });
  return { firstId: id, firstUsed: false, currentId: id, ownStatus: new Map() };
}

/** A further result tab of the run, beside the first, made active. */
function addResultTab(projectId: string, tabId: string, target: RunTarget, patch: Partial<ResultTab>): string {
  const tab = findTab(projectId, tabId);
  const current = tab?.resultTabs ?? [];
  const first = findResultTab(projectId, tabId, target.firstId);
  const id = newResultTabId(current, Date.now());
  const fresh: ResultTab = { id, name: nextResultTabName(current), limit: first?.limit ?? defaultLimit(), result: null, ...patch };
  tabsState(projectId).updateTab(tabId, { resultTabs: withResultTab(current, fresh), activeResultTabId: id });
  return id;
}

/**
 * Puts a result (or an error) into the run's first tab while it is free, else into a new one.
 * The tab placed last shows the run's progress until the run ends; the one before gets its own
 * status back.
 */
function placeResult(projectId: string, tabId: string, target: RunTarget, patch: Partial<ResultTab>): void {
  const previous = target.currentId;
  if (!target.firstUsed && findResultTab(projectId, tabId, target.firstId)) {
    target.firstUsed = true;
    patchResultTab(projectId, tabId, target.firstId, { isExecuting: true, ...patch });
    tabsState(projectId).updateTab(tabId, { activeResultTabId: target.firstId });
  } else {
    target.currentId = addResultTab(projectId, tabId, target, { isExecuting: true, ...patch });
    patchResultTab(projectId, tabId, previous, { isExecuting: false, status: target.ownStatus.get(previous) });
  }
  target.ownStatus.set(target.currentId, patch.status ?? '');
}

function readText(rows: number, ms: number, limitApplied: boolean, limit: number): string {
  return limitApplied && rows >= limit ? t('query.rowsReadMaybeMore', { count: rows, ms }) : t('query.rowsRead', { count: rows, ms });
}

async function columnLookup(projectId: string, statement: string): Promise<Record<string, string>> {
  const read = tableReadBy(statement);
  const database = read?.database || selectedDatabase(projectId);
  if (!read || !database) return {};
  try {
    const columns = await runQuery(projectId, showColumnsQuery(database, read.table));
    return columns.error ? {} : columnDetailsFrom(columns).columnDetails;
  } catch {
    return {};
  }
}

export interface ConsoleRunRequest {
  projectId: string;
  tabId: string;
  sql: string;
  resultTabId?: string;
  limit?: number;
  /** Where `sql` starts in the editor, for marking the failing statement. */
  origin?: number;
  /** The editor's whole text when `origin` is given (for line numbers). */
  editorText?: string;
}

export function runConsole(request: ConsoleRunRequest): Promise<void> {
  const { projectId, tabId } = request;
  const key = consoleKey(projectId, tabId);
  const tab = findTab(projectId, tabId);
  if (!tab) return Promise.resolve();
  const statements = splitStatements(request.sql).filter((range) => range.sql.trim());
  if (statements.length === 0) return Promise.resolve();
  const previous = chains.get(key);
  const stopsAtStart = stopCount(key);
  const status = previous ? t('query.waitingForRun') : t('query.executingProgress', { current: 1, total: statements.length });
  const target = startTarget(projectId, tab, request.sql, status, request.resultTabId);
  const run = (previous ?? Promise.resolve()).then(() => runStatements(request, statements, target, () => stopCount(key) !== stopsAtStart));
  const chained = run.catch((error: unknown) => console.error('Console run failed', error));
  chains.set(key, chained);
  void chained.finally(() => {
    if (chains.get(key) === chained) chains.delete(key);
  });
  return chained;
}

async function runStatements(
  request: ConsoleRunRequest,
  statements: ReturnType<typeof splitStatements>,
  target: RunTarget,
  stopped: () => boolean,
): Promise<void> {
  const { projectId, tabId } = request;
  const total = statements.length;
  const markKey = consoleKey(projectId, tabId);
  const alive = () => !!findTab(projectId, tabId);
  const finishFirst = (patch: Partial<ResultTab>) => patchResultTab(projectId, tabId, target.firstId, { isExecuting: false, ...patch });
  const progress = (current: number) => patchResultTab(projectId, tabId, target.currentId, { status: t('query.executingProgress', { current, total }), isExecuting: true });
  if (stopped()) {
    finishFirst({ status: t('query.stoppedByUser'), isError: false });
    return;
  }
  useConsoleSessions.getState().setErrorMark(markKey, null);
  const limit = normalizeRowLimit(request.limit ?? findResultTab(projectId, tabId, target.firstId)?.limit ?? defaultLimit());
  const summary: string[] = [];
  const lookups: { id: string; statement: string }[] = [];
  let totalMs = 0;
  let lastOutcome = '';
  let outcome: 'done' | 'stopped' | 'failed' = 'done';

  for (let index = 0; index < total; index += 1) {
    const range = statements[index]!;
    const number = index + 1;
    if (stopped()) {
      outcome = 'stopped';
      break;
    }
    progress(number);
    const limited = applyRowLimit(range.sql, limit);
    let answer;
    const started = performance.now();
    try {
      answer = await runConsoleStatement(projectId, tabId, limited.query);
    } catch (error) {
      if (isCancelError(error)) {
        outcome = 'stopped';
        break;
      }
      answer = { results: [], rowsAffected: 0, isExec: false, error: errorText(error), open: false, inTransaction: false, autocommit: true };
    }
    const ms = Math.round(performance.now() - started);
    totalMs += ms;
    if (!alive()) return;
    if (stopped()) {
      outcome = 'stopped';
      break;
    }
    if (answer.notice) {
      summary.push(answer.notice);
      showToast(answer.notice, 6000);
    }
    const label = statementLabel(range.sql);
    if (answer.error) {
      const base = request.origin;
      const text = request.editorText ?? request.sql;
      const statementLine = lineAt(text, (base ?? 0) + range.from);
      const line = errorLine(answer.error, statementLine);
      const message = t('query.statementFailed', { index: number, total, line, message: answer.error });
      if (base !== undefined) useConsoleSessions.getState().setErrorMark(markKey, { from: base + range.from, to: base + range.to, line });
      summary.push(message);
      placeResult(projectId, tabId, target, { name: label, status: message, isError: true, result: null, resultQuery: range.sql, runSummary: summary.length > 1 ? [...summary] : undefined });
      outcome = 'failed';
      break;
    }
    answer.results.forEach((result: QueryResult, set) => {
      const name = answer.results.length > 1 ? `${label} (${set + 1})` : label;
      placeResult(projectId, tabId, target, {
        name,
        result,
        resultQuery: range.sql,
        query: range.sql,
        status: readText(result.rows.length, ms, limited.limitApplied, limit),
        isError: false,
        columnDetails: {},
      });
      if (answer.results.length === 1) lookups.push({ id: target.currentId, statement: range.sql });
    });
    const rowsRead = answer.results.reduce((n, result) => n + result.rows.length, 0);
    lastOutcome = answer.results.length === 0 || answer.rowsAffected > 0 ? t('query.rowsAffected', { count: answer.rowsAffected, ms }) : t('query.rowsRead', { count: rowsRead, ms });
    summary.push(t('query.summaryLine', { index: number, statement: label, outcome: lastOutcome }));
  }

  if (!alive()) return;
  if (outcome === 'stopped') {
    const shown = findResultTab(projectId, tabId, target.currentId);
    if (shown?.isExecuting) patchResultTab(projectId, tabId, target.currentId, { isExecuting: false, status: t('query.stoppedByUser'), isError: false });
    void refreshConsoleState(projectId, tabId);
  } else if (!target.firstUsed) {
    // No row set: the first tab holds the run's summary.
    const only = statements.length === 1 && summary.length === 1;
    finishFirst({
      name: statementLabel(statements[0]!.sql),
      result: null,
      status: only ? lastOutcome : t('query.runSummary', { count: total, ms: totalMs }),
      runSummary: only ? undefined : summary,
      isError: false,
    });
  } else {
    // Rows were shown: the run's lines go with its last tab, behind the summary button.
    const runSummary = total > 1 ? summary : undefined;
    patchResultTab(projectId, tabId, target.currentId, { isExecuting: false, status: target.ownStatus.get(target.currentId), runSummary });
  }
  tabsState(projectId).updateTab(tabId, { isExecuting: (findTab(projectId, tabId)?.resultTabs ?? []).some((result) => result.isExecuting) });
  for (const lookup of lookups) {
    const details = await columnLookup(projectId, lookup.statement);
    if (!alive()) return;
    patchResultTab(projectId, tabId, lookup.id, { columnDetails: details });
  }
}
