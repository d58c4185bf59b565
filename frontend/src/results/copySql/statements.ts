// The text of every copy entry of the grid menus. Nothing here runs: it is all for the clipboard.

import { quoteIdentifier } from '../../sql/index.ts';
import { isTruncatedPreview } from '../panel/truncated.ts';
import { literalsOf } from './literals.ts';
import { rowKey, type RowKey } from './rowKey.ts';
import { NOTHING, TRUNCATED, type CellRect, type CellRef, type CopyOutcome, type CopySource } from './types.ts';
import { cellAt, rectColumns, rectRows } from './values.ts';

const refs = (row: number, columns: readonly number[]): CellRef[] => columns.map((column) => ({ row, column }));
const nameOf = (source: CopySource, column: number): string => quoteIdentifier(source.columns[column] ?? '');

/** A condition on one column over literals; NULL cells give IS NULL, never IN (NULL). */
export function valuesCondition(column: string, literals: readonly string[], inList: boolean): string | null {
  const distinct = [...new Set(literals.filter((literal) => literal !== 'NULL'))];
  const parts: string[] = [];
  if (distinct.length === 1 && !inList) parts.push(`${column} = ${distinct[0]}`);
  else if (distinct.length > 0) parts.push(`${column} IN (${distinct.join(', ')})`);
  if (literals.includes('NULL')) parts.push(`${column} IS NULL`);
  if (parts.length === 0) return null;
  return parts.length === 1 ? parts[0]! : `(${parts.join(' OR ')})`;
}

/** One "name IN (...)" per column of the rectangle, distinct literals in first-seen order. */
export function inCondition(source: CopySource, rect: CellRect | null, displayColumns: readonly number[]): CopyOutcome {
  if (!rect) return NOTHING;
  const rows = rectRows(source, rect);
  const parts: string[] = [];
  for (const column of rectColumns(source, rect, displayColumns)) {
    const read = literalsOf(source, rows.map((row) => ({ row, column })));
    if ('needsRaw' in read) return read;
    const part = valuesCondition(nameOf(source, column), read.literals, true);
    if (part !== null) parts.push(part);
  }
  return parts.length > 0 ? { text: parts.join(' AND ') } : NOTHING;
}

function anyTruncated(source: CopySource, rows: readonly number[], columns: readonly number[]): boolean {
  return rows.some((row) => columns.some((column) => isTruncatedPreview(cellAt(source, row, column))));
}

function allColumns(source: CopySource): number[] {
  return source.columns.map((_, index) => index);
}

/** " WHERE key = …" (with LIMIT 1 when no key is known) and ";", or the cells to fetch first. */
function whereKey(source: CopySource, key: RowKey, row: number): string | CellRef[] {
  const read = literalsOf(source, refs(row, key.columns));
  if ('needsRaw' in read) return read.needsRaw;
  const conditions = key.columns.map((column, k) => {
    const literal = read.literals[k]!;
    return literal === 'NULL' ? `${nameOf(source, column)} IS NULL` : `${nameOf(source, column)} = ${literal}`;
  });
  return ` WHERE ${conditions.join(' AND ')}${key.unique ? '' : ' LIMIT 1'};`;
}

function assignments(source: CopySource, row: number, columns: readonly number[]): string | CellRef[] {
  const read = literalsOf(source, refs(row, columns));
  if ('needsRaw' in read) return read.needsRaw;
  return columns.map((column, k) => `${nameOf(source, column)} = ${read.literals[k]}`).join(', ');
}

/** Statements built row by row; any row that needs exact bytes first makes the whole a fetch request. */
function perRow(rows: readonly number[], build: (row: number) => string | CellRef[], separator: string, key: RowKey | null): CopyOutcome {
  const texts: string[] = [];
  const needsRaw: CellRef[] = [];
  for (const row of rows) {
    const built = build(row);
    if (typeof built === 'string') texts.push(built);
    else needsRaw.push(...built);
  }
  if (needsRaw.length > 0) return { needsRaw };
  const text = texts.join(separator);
  return key && !key.unique ? { text, allColumns: true } : { text };
}

function joined(...parts: (string | CellRef[])[]): string | CellRef[] {
  const missing = parts.filter((part): part is CellRef[] => typeof part !== 'string');
  return missing.length > 0 ? missing.flat() : parts.join('');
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
  const key = rowKey(source);
  return perRow(rows, (row) => joined(`UPDATE ${quotedTable} SET `, assignments(source, row, columns), whereKey(source, key, row)), '', key);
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
  const key = kind === 'insert' ? null : rowKey(source);
  const checked = kind === 'delete' && key ? key.columns : columns;
  if (anyTruncated(source, existing, checked)) return TRUNCATED;
  const names = source.columns.map(quoteIdentifier).join(', ');
  const statement = (row: number): string | CellRef[] => {
    if (kind === 'insert' || key === null) {
      const read = literalsOf(source, refs(row, columns));
      if ('needsRaw' in read) return read.needsRaw;
      return `INSERT INTO ${quotedTable} (${names}) VALUES (${read.literals.join(', ')});`;
    }
    if (kind === 'update') return joined(`UPDATE ${quotedTable} SET `, assignments(source, row, columns), whereKey(source, key, row));
    return joined(`DELETE FROM ${quotedTable}`, whereKey(source, key, row));
  };
  return perRow(existing, statement, '\n', key);
}
