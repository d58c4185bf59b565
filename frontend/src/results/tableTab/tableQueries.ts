// The statements a table tab sends: its page SELECT, the row count and the export query.

import { splitFilter } from '../filter/filterText.ts';
import { quoteIdentifier, quoteTableName, trailingLineCommentStart } from '../../sql/index.ts';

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

// Clauses are joined with a blank, or with a line break after user text that ends in a line
// comment, so that the comment never swallows the ORDER BY, LIMIT or ";" written after it.
function joinClauses(clauses: readonly string[]): string {
  let sql = '';
  for (const clause of clauses) {
    if (sql !== '') sql += trailingLineCommentStart(sql) >= 0 ? '\n' : ' ';
    sql += clause;
  }
  return sql;
}

function selectClauses(input: TableQueryInput): string[] {
  const { where, orderBy } = splitFilter(input.filter);
  const clauses = [`SELECT * FROM ${quoteTableName(input.database, input.table)}`];
  if (where) clauses.push(`WHERE ${where}`);
  if (orderBy) clauses.push(`ORDER BY ${orderBy}`);
  else if (input.sortColumn && input.sortDirection) {
    clauses.push(`ORDER BY ${quoteIdentifier(input.sortColumn)} ${input.sortDirection.toUpperCase()}`);
  }
  return clauses;
}

const withEnd = (sql: string): string => (trailingLineCommentStart(sql) >= 0 ? `${sql}\n;` : `${sql};`);

export function buildTableSelect(input: TableQueryInput): string {
  const { limit } = input;
  const clauses = selectClauses(input);
  if (typeof limit === 'number' && Number.isFinite(limit)) clauses.push(`LIMIT ${clampLimit(limit)}`);
  return withEnd(joinClauses(clauses));
}

export function buildTableExportQuery(input: TableQueryInput): string {
  return withEnd(joinClauses(selectClauses(input)));
}

export function buildTableCountQuery(database: string, table: string, filter: string): string {
  const { where } = splitFilter(filter);
  const clauses = [`SELECT COUNT(*) AS total FROM ${quoteTableName(database, table)}`];
  if (where) clauses.push(`WHERE ${where}`);
  return withEnd(joinClauses(clauses));
}
