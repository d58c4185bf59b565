// Sends a table tab's statement: registered as the tab's running request so Stop and closing
// the tab can cancel it, timed, and written to the query history.

import { isCancelError } from '../../bridge/client.ts';
import { DBService } from '../../bridge/methods.ts';
import type { QueryResult } from '../../bridge/records.ts';
import { addSqlToHistory } from '../../shell/history/sqlHistory.ts';
import { tablesStores } from '../../shell/workspace/projectStores.ts';
import { workspaceTabsStores } from '../../shell/workspace/workspaceTabsStore.ts';

export interface TimedResult {
  result: QueryResult;
  ms: number;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export async function runTableRequest(projectId: string, tabId: string, sql: string, db: string): Promise<TimedResult> {
  const store = workspaceTabsStores.get(projectId);
  const request = DBService.ExecuteQuery(projectId, sql);
  store.getState().setRunningQuery(tabId, request);
  const started = performance.now();
  const history = { query: sql, db: tablesStores.get(projectId).getState().selectedDb || db };
  try {
    const result = await request;
    const ms = Math.round(performance.now() - started);
    addSqlToHistory(projectId, {
      ...history,
      status: result.error ? 'error' : 'success',
      rows: result.rows.length,
      timeMs: ms,
      remarks: result.error,
    });
    return { result, ms };
  } catch (error) {
    if (!isCancelError(error)) {
      const ms = Math.round(performance.now() - started);
      addSqlToHistory(projectId, { ...history, status: 'error', rows: 0, timeMs: ms, remarks: messageOf(error) });
    }
    throw error;
  } finally {
    if (store.getState().runningQueries[tabId] === request) store.getState().setRunningQuery(tabId, null);
  }
}

export { messageOf };
