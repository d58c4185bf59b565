import { describe, expect, it } from 'vitest';
import { statementAtCaret, statementChoices, statementToRun } from './index.ts';

/** Splits "text with | at the caret" into the text and the caret offset. */
function at(marked: string): [string, number] {
  const caret = marked.indexOf('|');
  expect(caret).toBeGreaterThanOrEqual(0);
  return [marked.slice(0, caret) + marked.slice(caret + 1), caret];
}

describe('statementAtCaret', () => {
  it.each<[string, string, string | null]>([
    ['inside the first', 'SEL|ECT 1; SELECT 2', 'SELECT 1'],
    ['inside the second', 'SELECT 1; SEL|ECT 2', 'SELECT 2'],
    ['at the end of a statement', 'SELECT 1|; SELECT 2', 'SELECT 1'],
    ['right after the semicolon', 'SELECT 1;| SELECT 2', 'SELECT 1'],
    ['after the semicolon and spaces', 'SELECT 1;  | SELECT 2', 'SELECT 1'],
    ['right before the next statement', 'SELECT 1;  |SELECT 2', 'SELECT 2'],
    ['blanks before a statement on the next line', 'SELECT 1;\n|   SELECT 2', 'SELECT 2'],
    ['an empty line', 'SELECT 1;\n|\nSELECT 2', null],
    ['a line of spaces', 'SELECT 1;\n  |  \nSELECT 2', null],
    ['after a trailing comment of the last statement', 'SELECT 1 -- note|', 'SELECT 1'],
    ['after the last semicolon on the next line', 'SELECT 1;\n-- x|', null],
    ['a soft piece', 'SELECT 1\nSEL|ECT 2', 'SELECT 2'],
    ['blanks before a soft piece', 'SELECT 1\n|  SELECT 2', 'SELECT 2'],
    ['a comment after a soft piece on its line', 'SELECT 1 -- a|\nSELECT 2', 'SELECT 1'],
    ['a comment line between soft pieces', 'SELECT 1\n-- n|ote\nSELECT 2', 'SELECT 1\n-- note\nSELECT 2'],
    ['a soft piece after a semicolon', 'SELECT 0;\nSELECT 1\nSELECT 2|', 'SELECT 2'],
  ])('%s', (_name, marked, expected) => {
    const [text, caret] = at(marked);
    expect(statementAtCaret(text, caret)?.sql ?? null).toBe(expected);
  });

  it('returns the range with its offsets', () => {
    expect(statementAtCaret('SELECT 1;\nSELECT 2', 12)).toEqual({ hitFrom: 9, from: 10, to: 18, sql: 'SELECT 2' });
  });

  it.each<[number, string]>([
    [-5, 'SELECT 1'],
    [Number.NaN, 'SELECT 1'],
    [Number.NEGATIVE_INFINITY, 'SELECT 1'],
    [999, 'SELECT 2'],
  ])('clamps the caret %s', (caret, expected) => {
    expect(statementAtCaret('SELECT 1;\nSELECT 2', caret)?.sql).toBe(expected);
  });
});

describe('statementChoices', () => {
  it('offers the statement under the caret, then the whole text', () => {
    const text = '\nSELECT 1;\nSELECT 2;\n';
    expect(statementChoices(text, 3)).toEqual([
      { kind: 'cursor', sql: 'SELECT 1', from: 1, to: 9 },
      { kind: 'all', sql: 'SELECT 1;\nSELECT 2;', from: 1, to: text.length - 1 },
    ]);
  });

  it.each<[string, string, number]>([
    ['the statement is the whole text', 'SELECT\n  1 ;', 2],
    ['the caret is on a blank line', 'SELECT 1;\n\nSELECT 2', 10],
  ])('offers only the whole text when %s', (_name, text, caret) => {
    expect(statementChoices(text, caret).map((c) => c.kind)).toEqual(['all']);
  });

  it('offers nothing for a blank text', () => {
    expect(statementChoices(' \n\t', 1)).toEqual([]);
  });
});

describe('statementToRun', () => {
  const text = 'SELECT 1;\n\nSELECT 2;';
  it.each<[string, string | null, number, 'current' | 'all', string | null]>([
    ['a selection wins, trimmed', '  SELECT 9 \n', 0, 'current', 'SELECT 9'],
    ['a blank selection is ignored', '  \n', 0, 'current', 'SELECT 1'],
    ['current: the statement under the caret', null, 12, 'current', 'SELECT 2'],
    ['current on an empty line: the whole text', '', 10, 'current', 'SELECT 1;\n\nSELECT 2;'],
    ['all: the whole text', null, 2, 'all', 'SELECT 1;\n\nSELECT 2;'],
  ])('%s', (_name, selected, caret, mode, expected) => {
    expect(statementToRun(text, selected, caret, mode)).toBe(expected);
  });

  it('gives nothing for a blank text', () => {
    expect(statementToRun('  \n ', '', 1, 'current')).toBeNull();
    expect(statementToRun('', undefined, 0, 'all')).toBeNull();
  });
});
