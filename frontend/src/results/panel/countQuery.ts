// The row count statement of a view.

import { buildCountQuery } from '../../console/statements/index.ts';
import { quoteTableName } from '../../sql/index.ts';

/** SELECT COUNT(*) for a table with an optional WHERE part. */
export function tableCountQuery(dbName: string, tableName: string, where: string): string {
  const condition = where.trim();
  return `SELECT COUNT(*) AS total FROM ${quoteTableName(dbName, tableName)}${condition ? ` WHERE ${condition}` : ''};`;
}

/** Console results: the count of the statement, or null when it is not a SELECT. */
export function consoleCountQuery(exportQuery: string): string | null {
  return buildCountQuery(exportQuery) ?? null;
}

/** The first cell of the first row as a finite number, else null. */
export function countFromResult(rows: readonly (readonly unknown[])[]): number | null {
  const cell = rows[0]?.[0];
  if (cell === null || cell === undefined || cell === '') return null;
  const n = typeof cell === 'number' ? cell : Number(cell);
  return Number.isFinite(n) ? n : null;
}
