import { describe, expect, it } from 'vitest';
import { addConditionToFilter, cellsCondition, type ColumnValues } from './cellFilter.ts';

describe('filter and exclude from cells', () => {
  it.each<[ColumnValues[], boolean, string | null]>([
    [[{ name: 'x', literals: ['3', '5', 'NULL', '3'] }], false, '(`x` IN (3, 5) OR `x` IS NULL)'],
    [[{ name: 'y', literals: ["'a'"] }], true, "NOT (`y` = 'a')"],
    [[{ name: 'y', literals: ['NULL'] }], false, '`y` IS NULL'],
    [[{ name: 'a', literals: ['1'] }, { name: 'b', literals: ["'O''Brien'", "X'FF'"] }], false, "`a` = 1 AND `b` IN ('O''Brien', X'FF')"],
    [[{ name: 'a', literals: ['1'] }, { name: 'b', literals: [] }], true, 'NOT (`a` = 1)'],
    [[{ name: 'order', literals: ["'1'", '1'] }], false, "`order` IN ('1', 1)"],
    [[{ name: 'a`) OR (1', literals: ['1'] }], false, '`a``) OR (1` = 1'],
    [[{ name: 'dec', literals: ['2'] }], false, '`dec` = 2'],
    [[{ name: 'b', literals: [] }], false, null],
  ])('%j (exclude %s)', (columns, exclude, expected) => expect(cellsCondition(columns, exclude)).toBe(expected));

  it.each([
    ['', 'x = 1', 'x = 1'],
    ['a = 1 OR b = 2', 'x = 1', '(a = 1 OR b = 2) AND (x = 1)'],
    ['a = 1 ORDER BY id DESC LIMIT 3', 'NOT (x = 1)', '(a = 1) AND (NOT (x = 1)) ORDER BY id DESC'],
    ['ORDER BY id', 'x = 1', 'x = 1 ORDER BY id'],
    ['a = 1 -- why', 'x = 1', '(a = 1 /* why */) AND (x = 1)'],
  ])('adds to %j', (filter, condition, expected) => expect(addConditionToFilter(filter, condition)).toBe(expected));
});
