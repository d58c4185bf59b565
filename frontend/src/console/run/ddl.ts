// Loading the CREATE text of a DDL tab.

import type { QueryResult } from '../../bridge/records.ts';
import { i18next } from '../../i18n/index.ts';
import { quoteTableName } from '../../sql/index.ts';
import { runQuery } from './runners.ts';
import { ddlKey, requestTokens } from './tokens.ts';
import { findTab, tabsState } from './workspaceContext.ts';

// Asks the backend not to cut the CREATE text like an ordinary cell.
const FULL_CELLS_MARKER = '/* pellory:full-cells */';

export function showCreateQuery(database: string, table: string): string {
  return `${FULL_CELLS_MARKER} SHOW CREATE TABLE ${quoteTableName(database, table)};`;
}

/** The CREATE text of a SHOW CREATE answer: the create table or create view column, else the row as JSON. */
export function ddlTextOf(answer: Pick<QueryResult, 'error' | 'columns' | 'rows'>): string | null {
  const row = answer.rows[0];
  if (answer.error || !row) return null;
  for (const name of ['create table', 'create view']) {
    const index = answer.columns.findIndex((column) => column.toLowerCase() === name);
    if (index >= 0) return row[index] === null || row[index] === undefined ? '' : String(row[index]);
  }
  return JSON.stringify(row);
}

export async function loadDdlTab(projectId: string, tabId: string): Promise<void> {
  const tab = findTab(projectId, tabId);
  if (!tab || tab.type !== 'ddl' || !tab.tableName) return;
  const database = tab.dbName;
  const table = tab.tableName;
  const store = tabsState(projectId);
  store.updateTab(tabId, { isExecuting: true, isError: false, status: i18next.t('query.loadingDdl') });
  const isCurrent = requestTokens(projectId).begin(ddlKey(tabId));
  const stillShown = () => {
    const now = findTab(projectId, tabId);
    return isCurrent() && now !== undefined && now.dbName === database && now.tableName === table;
  };
  try {
    const answer = await runQuery(projectId, showCreateQuery(database, table));
    if (!stillShown()) return;
    const text = ddlTextOf(answer);
    let status = '';
    if (!text) status = answer.error ? i18next.t('query.errorPrefix', { message: answer.error }) : i18next.t('query.loadDdlFailed');
    store.updateTab(tabId, { query: text ?? '', isExecuting: false, isError: !text, status });
  } catch (error) {
    console.error('Failed to get DDL', error);
    if (!stillShown()) return;
    const message = error instanceof Error ? error.message : '';
    store.updateTab(tabId, {
      isExecuting: false,
      isError: true,
      status: message ? i18next.t('query.errorPrefix', { message }) : i18next.t('query.loadDdlFailed'),
    });
  }
}
