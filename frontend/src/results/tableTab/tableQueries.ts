// The statements a table tab sends: its page SELECT, the row count and the export query.

import { splitFilter } from '../filter/filterText.ts';
import { quoteIdentifier, quoteTableName } from '../sqlText/index.ts';

export const MAX_TABLE_LIMIT = 10000;

export interface TableQueryInput {
  database: string;
  table: string;
  filter: string;
  limit?: number | null;
  sortColumn?: string;
  sortDirection?: string;
}

export function clampLimit(limit: number): number {
  return Math.min(MAX_TABLE_LIMIT, Math.max(1, Math.floor(limit)));
}

function selectWithoutEnd(input: TableQueryInput): string {
  const { where, orderBy } = splitFilter(input.filter);
  let sql = `SELECT * FROM ${quoteTableName(input.database, input.table)}`;
  if (where) sql += ` WHERE ${where}`;
  if (orderBy) sql += ` ORDER BY ${orderBy}`;
  else if (input.sortColumn && input.sortDirection) {
    sql += ` ORDER BY ${quoteIdentifier(input.sortColumn)} ${input.sortDirection.toUpperCase()}`;
  }
  return sql;
}

export function buildTableSelect(input: TableQueryInput): string {
  const { limit } = input;
  const withLimit = typeof limit === 'number' && Number.isFinite(limit) ? ` LIMIT ${clampLimit(limit)}` : '';
  return `${selectWithoutEnd(input)}${withLimit};`;
}

export function buildTableExportQuery(input: TableQueryInput): string {
  return `${selectWithoutEnd(input)};`;
}

export function buildTableCountQuery(database: string, table: string, filter: string): string {
  const { where } = splitFilter(filter);
  return `SELECT COUNT(*) AS total FROM ${quoteTableName(database, table)}${where ? ` WHERE ${where}` : ''};`;
}
