// The exact bytes of cells whose shown text lost some (bytes that are not UTF-8), fetched as
// HEX() by the row's key, the way full values are; without a key nothing is guessed.

import type { QueryResult } from '../../bridge/records.ts';
import { quoteIdentifier, quoteTableName } from '../../sql/index.ts';
import { literalsOf } from './literals.ts';
import { rowKey } from './rowKey.ts';
import { cellRef, type CellRef, type CopySource } from './types.ts';

export interface ExactBytesTable {
  database: string;
  table: string;
  run(sql: string): Promise<QueryResult>;
}

/** The query reading the columns' bytes of one row by its key, or null when the row has no exact key. */
export function exactBytesQuery(source: CopySource, database: string, table: string, row: number, columns: readonly number[]): string | null {
  const key = rowKey(source);
  if (!key.unique) return null;
  const read = literalsOf(source, key.columns.map((column) => ({ row, column })));
  if ('needsRaw' in read) return null;
  const where = key.columns.map((column, k) => {
    const name = quoteIdentifier(source.columns[column] ?? '');
    return read.literals[k] === 'NULL' ? `${name} IS NULL` : `${name} = ${read.literals[k]}`;
  });
  const hex = columns.map((column) => `HEX(${quoteIdentifier(source.columns[column] ?? '')})`);
  // Two rows would mean the key is not one after all.
  return `SELECT ${hex.join(', ')} FROM ${quoteTableName(database, table)} WHERE ${where.join(' AND ')} LIMIT 2;`;
}

/** Hex per cell (null for NULL), or null when any cell cannot be read back exactly. */
export async function fetchExactBytes(
  source: CopySource,
  cells: readonly CellRef[],
  target: ExactBytesTable,
): Promise<Map<string, string | null> | null> {
  const byRow = new Map<number, number[]>();
  for (const { row, column } of cells) byRow.set(row, [...new Set([...(byRow.get(row) ?? []), column])]);
  const found = new Map<string, string | null>();
  for (const [row, columns] of byRow) {
    const sql = exactBytesQuery(source, target.database, target.table, row, columns);
    if (sql === null) return null;
    const answer = await target.run(sql);
    const values = answer.rows[0];
    if (answer.error || answer.rows.length !== 1 || !values) return null;
    columns.forEach((column, k) => {
      const hex = values[k];
      found.set(cellRef({ row, column }), typeof hex === 'string' ? hex : null);
    });
  }
  return found;
}
