// Which rows the grid shows and in which order: client sort for console results, then search.

const COMPARE_LIMIT = 4096;

function sortText(value: unknown): string {
  if (typeof value === 'string') return value.slice(0, COMPARE_LIMIT);
  if (typeof value === 'number' || typeof value === 'boolean' || typeof value === 'bigint') return String(value);
  try {
    return (JSON.stringify(value) ?? String(value)).slice(0, COMPARE_LIMIT);
  } catch {
    return String(value).slice(0, COMPARE_LIMIT);
  }
}

function asNumber(value: unknown): number | null {
  if (typeof value === 'number') return value;
  if (typeof value === 'bigint') return Number(value);
  if (typeof value === 'string') {
    if (value === '') return null;
    const n = Number(value);
    return Number.isNaN(n) ? null : n;
  }
  if (typeof value === 'boolean') return value ? 1 : 0;
  return null;
}

export function compareValues(a: unknown, b: unknown, direction: 'asc' | 'desc'): number {
  if (a === b) return 0;
  const aNull = a === null || a === undefined;
  const bNull = b === null || b === undefined;
  if (aNull || bNull) {
    if (aNull && bNull) return 0;
    const nullFirst = aNull ? -1 : 1;
    return direction === 'asc' ? nullFirst : -nullFirst;
  }
  let result: number;
  const na = a === '' ? null : asNumber(a);
  const nb = b === '' ? null : asNumber(b);
  if (na !== null && nb !== null) result = na === nb ? 0 : na < nb ? -1 : 1;
  else {
    const ta = sortText(a).toLowerCase();
    const tb = sortText(b).toLowerCase();
    result = ta === tb ? 0 : ta < tb ? -1 : 1;
  }
  return direction === 'asc' ? result : -result;
}

export interface DisplayOrderInput {
  columns: readonly string[];
  rows: readonly (readonly unknown[])[];
  /** Only console results are sorted on the client. */
  clientSort: boolean;
  sortColumn?: string | undefined;
  sortDirection?: 'asc' | 'desc' | '' | undefined;
  searchText: string;
  /** Source indexes of the displayed columns: only these are searched. */
  displayedSourceIndexes: readonly number[];
}

export function computeDisplayOrder(input: DisplayOrderInput): number[] {
  let order = input.rows.map((_, i) => i);
  if (input.clientSort && input.sortColumn && (input.sortDirection === 'asc' || input.sortDirection === 'desc')) {
    const column = input.columns.indexOf(input.sortColumn);
    if (column >= 0) {
      const direction = input.sortDirection;
      // Array.prototype.sort is stable.
      order = order.sort((x, y) => compareValues(input.rows[x]![column], input.rows[y]![column], direction));
    }
  }
  if (input.searchText !== '') {
    const needle = input.searchText.toLowerCase();
    order = order.filter((r) => {
      const row = input.rows[r]!;
      return input.displayedSourceIndexes.some((c) => {
        const v = row[c];
        return v !== null && v !== undefined && sortText(v).toLowerCase().includes(needle);
      });
    });
  }
  return order;
}
