// The text of every copy entry of the grid menus. Nothing here runs: it is all for the clipboard.

import { conditionColumnName } from '../filter/columnName.ts';
import { quoteIdentifier, valueLiteral } from '../../sql/index.ts';
import { NOTHING, TRUNCATED, type CellRect, type CopyOutcome, type CopySource } from './types.ts';
import { isTruncatedPreview } from '../panel/truncated.ts';
import { cellAt, keyColumnIndex, rectColumns, rectRows } from './values.ts';

/** One "name IN (...)" per column of the rectangle, distinct literals in first-seen order. */
export function inCondition(source: CopySource, rect: CellRect | null, displayColumns: readonly number[]): CopyOutcome {
  if (!rect) return NOTHING;
  const rows = rectRows(source, rect);
  const parts = rectColumns(source, rect, displayColumns).map((column) => {
    const literals = new Set(rows.map((row) => valueLiteral(cellAt(source, row, column))));
    return `${conditionColumnName(source.columns[column] ?? '')} IN (${[...literals].join(', ')})`;
  });
  return parts.length > 0 ? { text: parts.join(' AND ') } : NOTHING;
}

function anyTruncated(source: CopySource, rows: readonly number[], columns: readonly number[]): boolean {
  return rows.some((row) => columns.some((column) => isTruncatedPreview(cellAt(source, row, column))));
}

function allColumns(source: CopySource): number[] {
  return source.columns.map((_, index) => index);
}

function whereKey(source: CopySource, row: number): string {
  const key = keyColumnIndex(source.columns);
  return ` WHERE ${quoteIdentifier(source.columns[key] ?? '')} = ${valueLiteral(cellAt(source, row, key))};`;
}

function assignments(source: CopySource, row: number, columns: readonly number[]): string {
  return columns.map((column) => `${quoteIdentifier(source.columns[column] ?? '')} = ${valueLiteral(cellAt(source, row, column))}`).join(', ');
}

/** UPDATE of the selected cells per row of the rectangle, statements back to back. */
export function updateForCells(
  source: CopySource,
  quotedTable: string,
  rect: CellRect | null,
  displayColumns: readonly number[],
): CopyOutcome {
  if (!rect || source.columns.length === 0) return NOTHING;
  const rows = rectRows(source, rect);
  const columns = rectColumns(source, rect, displayColumns);
  if (rows.length === 0 || columns.length === 0) return NOTHING;
  if (anyTruncated(source, rows, allColumns(source))) return TRUNCATED;
  return { text: rows.map((row) => `UPDATE ${quotedTable} SET ${assignments(source, row, columns)}${whereKey(source, row)}`).join('') };
}

export type RowStatementKind = 'insert' | 'update' | 'delete';

/** INSERT, UPDATE or DELETE per row over every result column, one statement per line. */
export function rowStatements(
  kind: RowStatementKind,
  source: CopySource,
  quotedTable: string,
  rows: readonly number[],
): CopyOutcome {
  const existing = rows.filter((row) => row >= 0 && row < source.rows.length);
  if (!quotedTable || existing.length === 0 || source.columns.length === 0) return NOTHING;
  const columns = allColumns(source);
  const checked = kind === 'delete' ? [keyColumnIndex(source.columns)] : columns;
  if (anyTruncated(source, existing, checked)) return TRUNCATED;
  const names = source.columns.map(quoteIdentifier).join(', ');
  const statement = (row: number) => {
    if (kind === 'insert') {
      const values = columns.map((column) => valueLiteral(cellAt(source, row, column))).join(', ');
      return `INSERT INTO ${quotedTable} (${names}) VALUES (${values});`;
    }
    if (kind === 'update') return `UPDATE ${quotedTable} SET ${assignments(source, row, columns)}${whereKey(source, row)}`;
    return `DELETE FROM ${quotedTable}${whereKey(source, row)}`;
  };
  return { text: existing.map(statement).join('\n') };
}
