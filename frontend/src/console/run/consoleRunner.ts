// How a console's statements reach its own server session; each statement goes into history.

import { isCancelError } from '../../bridge/client.ts';
import { DBService } from '../../bridge/methods.ts';
import type { ConsoleResult } from '../../bridge/records.ts';
import { addSqlToHistory } from '../../shell/history/sqlHistory.ts';
import { errorText } from '../../ui/errorText.ts';
import { consoleKey, useConsoleSessions } from './consoleSessions.ts';
import { selectedDatabase, tabsState } from './workspaceContext.ts';

function rowsOf(answer: ConsoleResult): number {
  return answer.results.reduce((sum, result) => sum + result.rows.length, 0);
}

export function noteSessionState(projectId: string, tabId: string, state: { inTransaction: boolean; autocommit: boolean; open: boolean }): void {
  useConsoleSessions.getState().setSession(consoleKey(projectId, tabId), state.open ? state : null);
}

/** Runs one statement on the tab's own session; the request is the tab's running query until it settles. */
export async function runConsoleStatement(projectId: string, tabId: string, sql: string): Promise<ConsoleResult> {
  const request = DBService.ExecuteConsoleQuery(projectId, tabId, sql);
  const store = tabsState(projectId);
  store.setRunningQuery(tabId, request);
  const started = performance.now();
  const record = (status: 'success' | 'error', rows: number, remarks: string) =>
    addSqlToHistory(projectId, { query: sql, db: selectedDatabase(projectId), status, rows, timeMs: performance.now() - started, remarks });
  try {
    const answer = await request;
    record(answer.error ? 'error' : 'success', rowsOf(answer), answer.error);
    noteSessionState(projectId, tabId, answer);
    return answer;
  } catch (error) {
    if (!isCancelError(error)) record('error', 0, errorText(error));
    throw error;
  } finally {
    if (tabsState(projectId).runningQueries[tabId] === request) tabsState(projectId).setRunningQuery(tabId, null);
  }
}
