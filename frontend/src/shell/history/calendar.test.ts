import { describe, expect, it } from 'vitest';
import { firstDayOfWeek, monthCells } from './calendar.ts';

describe('monthCells', () => {
  it.each([
    // May 2024 starts on a Wednesday and has 31 days.
    [2024, 4, 0, 3, 35],
    [2024, 4, 1, 2, 35],
    // February 2026 starts on a Sunday: four whole weeks with a Sunday start.
    [2026, 1, 0, 0, 28],
    [2026, 1, 1, 6, 35],
  ])('%i-%i with week start %i: %i blanks first, %i cells', (year, month, start, blanks, total) => {
    const cells = monthCells(year, month, start);
    expect(cells.length).toBe(total);
    expect(cells.findIndex((cell) => cell === 1)).toBe(blanks);
    expect(cells.filter((cell) => cell !== null).length).toBe(new Date(year, month + 1, 0).getDate());
  });
});

describe('firstDayOfWeek', () => {
  it.each([
    ['zh-CN', 1],
    ['en-US', 0],
  ])('%s starts on day %i', (locale, day) => {
    expect(firstDayOfWeek(locale)).toBe(day);
  });
});
