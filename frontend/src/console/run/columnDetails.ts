// Column descriptions from a SHOW FULL COLUMNS answer: "type NOT NULL DEFAULT 'x' extra COMMENT 'c'".

import type { QueryResult } from '../../bridge/records.ts';
import { quoteTableName } from '../../sql/index.ts';

export function showColumnsQuery(database: string, table: string): string {
  return `SHOW FULL COLUMNS FROM ${quoteTableName(database, table)};`;
}

export interface ColumnLookup {
  columnDetails: Record<string, string>;
  primaryKeyColumns: string[];
}

const asText = (value: unknown): string | null => (value === null || value === undefined ? null : String(value));

export function columnDetailsFrom(result: Pick<QueryResult, 'columns' | 'rows'>): ColumnLookup {
  const index = (name: string) => result.columns.findIndex((column) => column.toLowerCase() === name);
  const at = { field: index('field'), type: index('type'), null: index('null'), key: index('key'), default: index('default'), extra: index('extra'), comment: index('comment') };
  const columnDetails: Record<string, string> = {};
  const primaryKeyColumns: string[] = [];
  const cell = (row: readonly unknown[], position: number) => (position < 0 ? null : asText(row[position]));
  for (const row of result.rows) {
    const field = cell(row, at.field);
    if (!field) continue;
    const parts = [cell(row, at.type) ?? '', cell(row, at.null) === 'NO' ? 'NOT NULL' : 'NULL'];
    const defaultValue = cell(row, at.default);
    if (defaultValue !== null) parts.push(`DEFAULT '${defaultValue}'`);
    parts.push(cell(row, at.extra) ?? '');
    const comment = cell(row, at.comment);
    if (comment) parts.push(`COMMENT '${comment}'`);
    columnDetails[field] = parts.join(' ').replace(/\s+/g, ' ').trim();
    if ((cell(row, at.key) ?? '').toUpperCase() === 'PRI') primaryKeyColumns.push(field);
  }
  return { columnDetails, primaryKeyColumns };
}
