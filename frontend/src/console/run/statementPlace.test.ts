import { describe, expect, it } from 'vitest';
import { errorLine, lineAt, locateRunText, statementLabel } from './statementPlace.ts';

describe('where a statement stands', () => {
  it('names a tab after the statement, blanks folded, long ones cut', () => {
    expect(statementLabel('SELECT  *\n  FROM t')).toBe('SELECT * FROM t');
    expect(statementLabel('SELECT a, b, c, d, e, f, g FROM some_long_table')).toBe('SELECT a, b, c, d, e, f, g FROM\u2026');
  });

  it('maps the line a server text names onto the editor', () => {
    const cases: [string, number, number][] = [
      ["You have an error in your SQL syntax; check the manual … near 'FORM t' at line 3", 12, 14],
      ["Table 'db.t' doesn't exist", 12, 12],
      ['… near \'\' at line 1', 5, 5],
    ];
    for (const [message, statementLine, expected] of cases) expect(errorLine(message, statementLine)).toBe(expected);
    expect(lineAt('a\nb\nc', 4)).toBe(3);
    expect(lineAt('a\nb', 0)).toBe(1);
  });

  it('finds the run text around the caret, else its first occurrence', () => {
    const doc = 'SELECT 1;\nSELECT 2;\nSELECT 1;';
    expect(locateRunText(doc, 'SELECT 1', 22)).toBe(20);
    expect(locateRunText(doc, 'SELECT 1', 12)).toBe(0);
    expect(locateRunText(doc, 'SELECT 9', 0)).toBeUndefined();
  });
});
