// The two ways every statement of a workspace reaches the server; each answer goes into history.

import { isCancelError, type CancellablePromise } from '../../bridge/client.ts';
import { DBService } from '../../bridge/methods.ts';
import type { QueryResult } from '../../bridge/records.ts';
import { addSqlToHistory } from '../../shell/history/sqlHistory.ts';
import { selectedDatabase, tabsState } from './workspaceContext.ts';
import { errorText } from '../../ui/errorText.ts';

async function timed(
  connectionId: string,
  sql: string,
  request: CancellablePromise<QueryResult>,
  recordCancel: boolean,
): Promise<QueryResult> {
  const started = performance.now();
  const record = (status: 'success' | 'error', rows: number, remarks: string) =>
    addSqlToHistory(connectionId, { query: sql, db: selectedDatabase(connectionId), status, rows, timeMs: performance.now() - started, remarks });
  try {
    const answer = await request;
    record(answer.error ? 'error' : 'success', answer.rows.length, answer.error);
    return answer;
  } catch (error) {
    if (recordCancel || !isCancelError(error)) record('error', 0, errorText(error));
    throw error;
  }
}

/** Runs SQL for a tab; the pending request is the tab's running query until it settles. */
export async function runTabQuery(tabId: string, connectionId: string, sql: string): Promise<QueryResult> {
  const request = DBService.ExecuteQuery(connectionId, sql);
  tabsState(connectionId).setRunningQuery(tabId, request);
  try {
    return await timed(connectionId, sql, request, false);
  } finally {
    if (tabsState(connectionId).runningQueries[tabId] === request) tabsState(connectionId).setRunningQuery(tabId, null);
  }
}

/** Runs SQL outside any tab; a cancellation counts as an error here. */
export function runQuery(connectionId: string, sql: string): Promise<QueryResult> {
  return timed(connectionId, sql, DBService.ExecuteQuery(connectionId, sql), true);
}
