// Column descriptions (the grid's header tooltips) and the primary key, read from the answer
// to SHOW FULL COLUMNS.

import type { QueryResult } from '../../bridge/records.ts';
import { quoteTableName } from '../../sql/index.ts';

export interface ColumnDetails {
  columnDetails: Record<string, string>;
  primaryKeyColumns: string[];
  /** Columns that are a unique key on their own and hold no NULL: rows can be told apart by them. */
  uniqueKeyColumns: string[];
}

export function showColumnsQuery(database: string, table: string): string {
  return `SHOW FULL COLUMNS FROM ${quoteTableName(database, table)};`;
}

const FIELDS = ['field', 'type', 'null', 'key', 'default', 'extra', 'comment'] as const;
type Field = (typeof FIELDS)[number];

export function readColumnDetails(result: Pick<QueryResult, 'columns' | 'rows'>): ColumnDetails {
  const at = Object.fromEntries(
    FIELDS.map((field) => [field, result.columns.findIndex((name) => name.toLowerCase() === field)]),
  ) as Record<Field, number>;
  const cell = (row: readonly unknown[], field: Field): unknown => (at[field] < 0 ? null : row[at[field]] ?? null);
  const text = (value: unknown) => (value === null || value === undefined ? '' : String(value));

  const columnDetails: Record<string, string> = {};
  const primaryKeyColumns: string[] = [];
  const uniqueKeyColumns: string[] = [];
  for (const row of result.rows) {
    const name = text(cell(row, 'field'));
    if (!name) continue;
    const parts = [text(cell(row, 'type')), text(cell(row, 'null')) === 'NO' ? 'NOT NULL' : 'NULL'];
    const defaultValue = cell(row, 'default');
    if (defaultValue !== null && defaultValue !== undefined) parts.push(`DEFAULT '${text(defaultValue)}'`);
    parts.push(text(cell(row, 'extra')));
    const comment = text(cell(row, 'comment'));
    if (comment) parts.push(`COMMENT '${comment}'`);
    columnDetails[name] = parts.join(' ').replace(/\s+/g, ' ').trim();
    const key = text(cell(row, 'key')).toUpperCase();
    if (key === 'PRI') primaryKeyColumns.push(name);
    else if (key === 'UNI' && text(cell(row, 'null')) === 'NO') uniqueKeyColumns.push(name);
  }
  return { columnDetails, primaryKeyColumns, uniqueKeyColumns };
}
