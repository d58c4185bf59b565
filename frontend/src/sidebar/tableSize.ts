// "View table size": one information_schema query, shown in an alert.

import { runQuery } from '../console/run/runners.ts';
import { i18next } from '../i18n/index.ts';
import { quoteString } from '../sql/index.ts';
import { alert } from '../ui/dialogQueue.ts';

export function tableSizeSql(database: string, table: string): string {
  return (
    'SELECT ROUND(((data_length + index_length) / 1024 / 1024), 2) AS size_mb FROM information_schema.TABLES WHERE table_schema = ' +
    `${quoteString(database)} AND table_name = ${quoteString(table)};`
  );
}

export async function showTableSize(projectId: string, database: string, table: string): Promise<void> {
  const t = i18next.t.bind(i18next);
  let result;
  try {
    result = await runQuery(projectId, tableSizeSql(database, table));
  } catch (error) {
    console.error('Failed to get table size', error);
    return;
  }
  const size = result.rows[0]?.[0];
  const message =
    result.error || size === undefined
      ? t('sidebar.tableSizeUnknown', { table })
      : t('sidebar.tableSizeMessage', { table, size: size === null ? '0' : String(size) });
  await alert({ title: t('workspace.dialog.tableSize'), message, kind: 'info' });
}
