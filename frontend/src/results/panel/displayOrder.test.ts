import { describe, expect, it } from 'vitest';
import { computeDisplayOrder } from './displayOrder.ts';

const columns = ['id', 'v', 'secret'];
const rows = [
  [1, '10', 'ab'],
  [2, '9', 'x'],
  [3, null, 'y'],
  [4, 'Apple', 'z'],
  [5, 'banana', 'AB'],
  [6, '', 'w'],
];
const order = (extra: Partial<Parameters<typeof computeDisplayOrder>[0]>) =>
  computeDisplayOrder({ columns, rows, clientSort: true, searchText: '', displayedSourceIndexes: [0, 1, 2], ...extra }).map((r) => rows[r]![0]);

describe('display order', () => {
  it.each([
    // numbers compare as numbers, the rest as lower-case text; null first ascending, last descending
    ['asc', [3, 6, 2, 1, 4, 5]],
    ['desc', [5, 4, 1, 2, 6, 3]],
  ] as const)('client sort %s', (direction, expected) => {
    expect(order({ sortColumn: 'v', sortDirection: direction })).toEqual(expected);
  });

  it.each([
    ['a table tab is never sorted on the client', { clientSort: false, sortColumn: 'v', sortDirection: 'asc' as const }, [1, 2, 3, 4, 5, 6]],
    ['a vanished sort column keeps the order', { sortColumn: 'gone', sortDirection: 'asc' as const }, [1, 2, 3, 4, 5, 6]],
    ['search is case-insensitive over displayed columns', { searchText: 'aB' }, [1, 5]],
    ['a hidden column is not searched', { searchText: 'ab', displayedSourceIndexes: [0, 1] }, []],
    ['null is never a match', { searchText: 'null' }, []],
    ['search keeps the sorted order', { searchText: 'a', sortColumn: 'v', sortDirection: 'desc' as const }, [5, 4, 1]],
    ['search text is not trimmed', { searchText: ' x' }, []],
  ])('%s', (_, extra, expected) => {
    expect(order(extra)).toEqual(expected);
  });

  it('sorting is stable for equal values', () => {
    const same = [[1, 'a'], [2, 'A'], [3, 'a']];
    expect(computeDisplayOrder({ columns: ['id', 'v'], rows: same, clientSort: true, sortColumn: 'v', sortDirection: 'desc', searchText: '', displayedSourceIndexes: [0, 1] })).toEqual([0, 1, 2]);
  });
});
