// Cell values as the copy entries see them.

import { quoteIdentifier } from '../../sql/index.ts';
import type { CellRect, CopySource } from './types.ts';

/** Row indexes of the rectangle that exist in the result, ascending. */
export function rectRows(source: CopySource, rect: CellRect): number[] {
  const rows: number[] = [];
  for (let row = Math.max(0, rect.minRow); row <= rect.maxRow && row < source.rows.length; row += 1) rows.push(row);
  return rows;
}

/** Source column indexes of the rectangle's display columns that map to a column. */
export function rectColumns(source: CopySource, rect: CellRect, displayColumns: readonly number[]): number[] {
  const columns: number[] = [];
  for (let col = rect.minCol; col <= rect.maxCol; col += 1) {
    const sourceIndex = displayColumns[col];
    if (sourceIndex !== undefined && sourceIndex >= 0 && sourceIndex < source.columns.length) columns.push(sourceIndex);
  }
  return columns;
}

export function cellAt(source: CopySource, row: number, column: number): unknown {
  return source.rows[row]?.[column] ?? null;
}

/**
 * The FROM table of a console query (quotes dropped), else a placeholder; quoted part by part
 * when it names a database too.
 */
export function tableFromQuery(query: string): string {
  const match = /\bFROM\s+((?:[`"']?[\p{L}\p{N}_$]+[`"']?)(?:\.[`"']?[\p{L}\p{N}_$]+[`"']?)*)/iu.exec(query);
  const name = match?.[1] ? match[1].replace(/[`"']/g, '') : 'table_name_placeholder';
  return name.split('.').map(quoteIdentifier).join('.');
}
