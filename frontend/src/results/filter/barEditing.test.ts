import { describe, expect, it } from 'vitest';
import {
  acceptSuggestion,
  foldLineBreaks,
  moveActive,
  pairArrivedQuote,
  suggestColumns,
  suggestionPrefix,
  typeCharacter,
} from './barEditing.ts';

describe('the WHERE field', () => {
  it.each([
    ['a = 1  \n  AND b = 2', 'a = 1 AND b = 2'],
    ['a\r\nb\rc', 'a b c'],
    ['plain', null],
  ])('folds line breaks in %j', (text, folded) => expect(foldLineBreaks(text)).toBe(folded));

  it.each<[string, number, number, string, { text: string; caret: number } | null]>([
    ['a = ', 4, 4, "'", { text: "a = ''", caret: 5 }],
    ['a = ', 4, 4, '(', { text: 'a = ()', caret: 5 }],
    ['a = ', 4, 4, '"', { text: 'a = ""', caret: 5 }],
    ['a = x', 4, 5, "'", { text: "a = 'x'", caret: 6 }],
    ['a = x', 4, 5, '(', { text: 'a = (x)', caret: 6 }],
    ["a = ''", 5, 5, "'", { text: "a = ''", caret: 6 }],
    ['f()', 2, 2, ')', { text: 'f()', caret: 3 }],
    ['f(', 2, 2, ')', null],
    ['a', 1, 1, 'b', null],
  ])('typing into %j at %i-%i the key %j', (text, start, end, char, edit) =>
    expect(typeCharacter(text, start, end, char)).toStrictEqual(edit));

  it.each<[string, string, number, { text: string; caret: number } | null]>([
    ['a = ', "a = '", 5, { text: "a = ''", caret: 5 }],
    ["a = ''", "a = '''", 5, null],
    ['a = ', 'a = x', 5, null],
  ])('a quote arriving without a key press: %j → %j', (previous, next, caret, edit) =>
    expect(pairArrivedQuote(previous, next, caret)).toStrictEqual(edit));

  it.each([
    ['status = 1 AND us', 'us'],
    ['a>=cr', 'cr'],
    ['x IN (1,na', 'na'],
    ['a = 1 ', ''],
    ['!x', 'x'],
    ['a||b', 'b'],
  ])('prefix of %j is %j', (text, prefix) => expect(suggestionPrefix(text)).toBe(prefix));

  it('offers at most eight columns starting with the prefix, with their types', () => {
    const columns = ['id', 'User_id', 'user_name', 'u1', 'u2', 'u3', 'u4', 'u5', 'u6', 'u7', 'name'];
    const offered = suggestColumns(columns, { User_id: 'INT', user_name: 'VARCHAR(20)' }, 'U');
    expect(offered.map((entry) => entry.name)).toStrictEqual(['User_id', 'user_name', 'u1', 'u2', 'u3', 'u4', 'u5', 'u6']);
    expect(offered.slice(0, 2)).toStrictEqual([
      { name: 'User_id', type: 'INT' },
      { name: 'user_name', type: 'VARCHAR(20)' },
    ]);
    expect(suggestColumns(columns, {}, '')).toStrictEqual([]);
  });

  it.each([
    ['a = 1 AND us', 12, 'user_id', 'a = 1 AND user_id', 17],
    ['us = 1', 2, 'user_id', 'user_id = 1', 7],
    ['a = (cr)', 7, 'created_at', 'a = (created_at)', 15],
  ])('accepting in %j at %i', (text, caret, column, next, nextCaret) =>
    expect(acceptSuggestion(text, caret, column)).toStrictEqual({ text: next, caret: nextCaret }));

  it.each<[number, number, 1 | -1, number]>([
    [-1, 3, 1, 0],
    [-1, 3, -1, 2],
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [0, 0, 1, -1],
  ])('active %i of %i moved by %i', (active, count, step, next) => expect(moveActive(active, count, step)).toBe(next));
});
