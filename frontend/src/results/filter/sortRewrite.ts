// Sorting a table tab rewrites the ORDER BY of its filter: the chosen column goes first and
// its older mentions go; clearing a direction just drops the column.

import { quoteIdentifier } from '../../sql/index.ts';
import { itemColumn, itemSortKey, joinFilter, orderByItems, splitFilter, type SortDirection } from './filterText.ts';

export interface SortedFilter {
  filter: string;
  sortColumn: string;
  sortDirection: SortDirection | '';
}

export function rewriteSort(filter: string, column: string, direction: SortDirection | null): SortedFilter {
  const { where, orderBy } = splitFilter(filter);
  const wanted = column.toLowerCase();
  const others = orderByItems(orderBy).filter((item) => itemColumn(item)?.toLowerCase() !== wanted);
  const items = direction ? [`${quoteIdentifier(column)} ${direction.toUpperCase()}`, ...others] : others;
  const key = items[0] === undefined ? null : itemSortKey(items[0]);
  return {
    filter: joinFilter(where, items.join(', ')),
    sortColumn: key?.column ?? '',
    sortDirection: key?.direction ?? '',
  };
}
