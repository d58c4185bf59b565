// The query that reloads one truncated cell in full, identifying its row by key or by the other columns.

import { quoteIdentifier, quoteTableName, valueLiteral } from '../../sql/index.ts';
import { isTruncatedPreview } from './truncated.ts';

export const FULL_CELLS_MARKER = '/* pellory:full-cells */';

export interface FullValueTarget {
  dbName: string;
  tableName: string;
  column: string;
  columns: readonly string[];
  rowValues: readonly unknown[];
  primaryKeyColumns?: readonly string[] | undefined;
}

function condition(column: string, value: unknown): string {
  return value === null || value === undefined
    ? `${quoteIdentifier(column)} IS NULL`
    : `${quoteIdentifier(column)} = ${valueLiteral(value)}`;
}

/** Null when the row cannot be identified. */
export function buildFullValueQuery(target: FullValueTarget): string | null {
  if (!target.dbName || !target.tableName || !target.column) return null;
  const keys = new Set((target.primaryKeyColumns ?? []).map((k) => k.toLowerCase()));
  const byKey = keys.size > 0 && target.columns.some((c) => keys.has(c.toLowerCase()));
  const parts: string[] = [];
  target.columns.forEach((name, i) => {
    const useIt = byKey ? keys.has(name.toLowerCase()) : name !== target.column;
    if (!useIt) return;
    const value = target.rowValues[i];
    // A cut value would never equal the stored one.
    if (isTruncatedPreview(value)) return;
    parts.push(condition(name, value));
  });
  if (parts.length === 0) return null;
  return [
    FULL_CELLS_MARKER,
    'SELECT',
    quoteIdentifier(target.column),
    'FROM',
    quoteTableName(target.dbName, target.tableName),
    'WHERE',
    parts.join(' AND '),
    'LIMIT 1;',
  ].join(' ');
}
