import { describe, expect, it } from 'vitest';
import { formatStatistic, numericValue, selectionStatistics } from './statistics.ts';

const range = (minRow: number, maxRow: number, minCol: number, maxCol: number) => ({ minRow, maxRow, minCol, maxCol });

describe('selection statistics', () => {
  it('cells 1, "2", null and "x" give SUM 3, AVG 1.5, MIN 1, MAX 2, CELLS 4', () => {
    const rows = [[1], ['2'], [null], ['x']];
    expect(selectionStatistics(rows, range(0, 3, 0, 0), [0])).toEqual({ cellCount: 4, rowCount: 4, numericCount: 2, sum: 3, average: 1.5, min: 1, max: 2 });
  });

  it('only text cells give no numbers', () => {
    const stats = selectionStatistics([['a', 'b']], range(0, 0, 0, 1), [0, 1]);
    expect([stats.cellCount, stats.sum, stats.average, stats.min, stats.max]).toEqual([2, null, null, null, null]);
    expect(formatStatistic(stats.sum)).toBe('\u2014');
  });

  it('walks display columns mapped to result columns and skips rows past the end', () => {
    const rows = [[1, 100, 5], [2, 200, 6]];
    expect(selectionStatistics(rows, range(0, 9, 0, 1), [2, 0])).toMatchObject({ cellCount: 4, sum: 14, rowCount: 2 });
  });

  it.each([
    [' 12 ', 12],
    ['1e3', 1000],
    ['0x10', 16],
    ['-2.5', -2.5],
    ['12abc', null],
    ['Infinity', null],
    ['', null],
    ['   ', null],
    [true, null],
    [null, null],
    [{ a: 1 }, null],
    [Number.NaN, null],
    [7, 7],
  ])('%j counts as %j', (value, expected) => {
    expect(numericValue(value)).toBe(expected);
  });

  it.each([
    [3, '3'],
    [-0, '0'],
    [12345678, '12345678'],
    [null, '\u2014'],
  ])('%j is shown as %j', (value, text) => {
    expect(formatStatistic(value, 'en-US')).toBe(text);
  });

  it('fractions use the locale with at most 12 digits', () => {
    expect(formatStatistic(1234.5, 'en-US')).toBe('1,234.5');
    expect(formatStatistic(1 / 3, 'en-US')).toBe('0.333333333333');
  });
});
