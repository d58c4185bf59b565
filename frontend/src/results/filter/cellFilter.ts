// "Filter" and "Exclude" from selected grid cells: one condition per column over the values
// the selection holds, added to the WHERE part of the bar.

import { quoteIdentifier, sealLineComment } from '../../sql/index.ts';
import { valuesCondition } from '../copySql/statements.ts';
import { joinFilter, splitFilter } from './filterText.ts';

export interface ColumnValues {
  name: string;
  /** The SQL literals of the column's cells within the selection ("NULL" for a null or missing cell). */
  literals: readonly string[];
}

/** The condition for the selected cells, or null when no column gives one. */
export function cellsCondition(columns: readonly ColumnValues[], exclude: boolean): string | null {
  const conditions = columns
    .map(({ name, literals }) => valuesCondition(quoteIdentifier(name), literals, false))
    .filter((condition): condition is string => condition !== null);
  if (conditions.length === 0) return null;
  const joined = conditions.join(' AND ');
  return exclude ? `NOT (${joined})` : joined;
}

/** The bar's text with the new condition added to its WHERE part; the ORDER BY stays. */
export function addConditionToFilter(filter: string, condition: string): string {
  const { where, orderBy } = splitFilter(filter);
  return joinFilter(where ? `(${sealLineComment(where)}) AND (${condition})` : condition, orderBy);
}
