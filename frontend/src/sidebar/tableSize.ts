// "View table size": one information_schema query, shown in an alert.

import { DBService } from '../bridge/methods.ts';
import { i18next } from '../i18n/index.ts';
import { quoteString } from '../results/sqlText/index.ts';
import { addSqlToHistory } from '../shell/history/sqlHistory.ts';
import { tablesStores } from '../shell/workspace/projectStores.ts';
import { alert } from '../ui/dialogQueue.ts';

export function tableSizeSql(database: string, table: string): string {
  return (
    'SELECT ROUND(((data_length + index_length) / 1024 / 1024), 2) AS size_mb FROM information_schema.TABLES WHERE table_schema = ' +
    `${quoteString(database)} AND table_name = ${quoteString(table)};`
  );
}

export async function showTableSize(projectId: string, database: string, table: string): Promise<void> {
  const t = i18next.t.bind(i18next);
  const query = tableSizeSql(database, table);
  const started = performance.now();
  const db = tablesStores.get(projectId).getState().selectedDb || database;
  let result;
  try {
    result = await DBService.ExecuteQuery(projectId, query);
  } catch (error) {
    addSqlToHistory(projectId, { query, db, status: 'error', rows: 0, timeMs: performance.now() - started, remarks: String(error) });
    console.error('Failed to get table size', error);
    return;
  }
  const failed = !!result.error;
  addSqlToHistory(projectId, {
    query,
    db,
    status: failed ? 'error' : 'success',
    rows: result.rows.length,
    timeMs: performance.now() - started,
    remarks: result.error,
  });
  const size = result.rows[0]?.[0];
  const message =
    failed || size === undefined
      ? t('sidebar.tableSizeUnknown', { table })
      : t('sidebar.tableSizeMessage', { table, size: size === null ? '0' : String(size) });
  await alert({ title: t('workspace.dialog.tableSize'), message, kind: 'info' });
}
