// "Filter" and "Exclude" from selected grid cells: one condition per column over the values
// the selection holds, added to the WHERE part of the bar.

import { quoteString, sealLineComment } from '../../sql/index.ts';
import { conditionColumnName } from './columnName.ts';
import { joinFilter, splitFilter } from './filterText.ts';

export interface ColumnValues {
  name: string;
  /** The cells of the column within the selection; undefined (a missing cell) counts as null. */
  values: readonly unknown[];
}

function literal(value: unknown): string {
  if (typeof value === 'number' || typeof value === 'boolean' || typeof value === 'bigint') return String(value);
  return quoteString(typeof value === 'string' ? value : JSON.stringify(value));
}

function columnCondition({ name, values }: ColumnValues): string | null {
  const column = conditionColumnName(name);
  const literals = new Set<string>();
  let hasNull = false;
  for (const value of values) {
    if (value === null || value === undefined) hasNull = true;
    else literals.add(literal(value));
  }
  const parts: string[] = [];
  if (literals.size === 1) parts.push(`${column} = ${[...literals][0]}`);
  else if (literals.size > 1) parts.push(`${column} IN (${[...literals].join(', ')})`);
  if (hasNull) parts.push(`${column} IS NULL`);
  if (parts.length === 0) return null;
  return parts.length === 1 ? parts.join('') : `(${parts.join(' OR ')})`;
}

/** The condition for the selected cells, or null when no column gives one. */
export function cellsCondition(columns: readonly ColumnValues[], exclude: boolean): string | null {
  const conditions = columns.map(columnCondition).filter((condition): condition is string => condition !== null);
  if (conditions.length === 0) return null;
  const joined = conditions.join(' AND ');
  return exclude ? `NOT (${joined})` : joined;
}

/** The bar's text with the new condition added to its WHERE part; the ORDER BY stays. */
export function addConditionToFilter(filter: string, condition: string): string {
  const { where, orderBy } = splitFilter(filter);
  return joinFilter(where ? `(${sealLineComment(where)}) AND (${condition})` : condition, orderBy);
}
