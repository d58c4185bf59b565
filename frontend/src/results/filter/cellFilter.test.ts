import { describe, expect, it } from 'vitest';
import { addConditionToFilter, cellsCondition, type ColumnValues } from './cellFilter.ts';

describe('filter and exclude from cells', () => {
  it.each<[ColumnValues[], boolean, string | null]>([
    [[{ name: 'x', values: [3, 5, null, 3] }], false, '(x IN (3, 5) OR x IS NULL)'],
    [[{ name: 'y', values: ['a'] }], true, "NOT (y = 'a')"],
    [[{ name: 'y', values: [undefined] }], false, 'y IS NULL'],
    [[{ name: 'a', values: [1] }, { name: 'b', values: ["O'Brien", 'x\\'] }], false, "a = 1 AND b IN ('O''Brien', 'x\\\\')"],
    [[{ name: 'a', values: [1] }, { name: 'b', values: [] }], true, 'NOT (a = 1)'],
    [[{ name: 'order', values: ['1', 1] }], false, "`order` IN ('1', 1)"],
    [[{ name: 'a`) OR (1', values: [true] }], false, '`a``) OR (1` = true'],
    [[{ name: 'b', values: [] }], false, null],
  ])('%j (exclude %s)', (columns, exclude, expected) => expect(cellsCondition(columns, exclude)).toBe(expected));

  it.each([
    ['', 'x = 1', 'x = 1'],
    ['a = 1 OR b = 2', 'x = 1', '(a = 1 OR b = 2) AND (x = 1)'],
    ['a = 1 ORDER BY id DESC LIMIT 3', 'NOT (x = 1)', '(a = 1) AND (NOT (x = 1)) ORDER BY id DESC'],
    ['ORDER BY id', 'x = 1', 'x = 1 ORDER BY id'],
  ])('adds to %j', (filter, condition, expected) => expect(addConditionToFilter(filter, condition)).toBe(expected));
});
