import { MySQL } from 'dt-sql-parser/dist/parser/mysql';
import { describe, expect, it } from 'vitest';
import { checkSyntax, placeDiagnostic, SYNTAX_CHECK_MAX_LENGTH } from './syntaxCheck.ts';

const parser = new MySQL();
const validate = (text: string) => parser.validate(text);

describe('checkSyntax with the MySQL parser', () => {
  it.each(['SELECT 1', 'select id, name from users where id in (1, 2) order by name;', 'CREATE TABLE t (id INT PRIMARY KEY);\nSELECT * FROM t;'])(
    'accepts %j',
    (text) => {
      expect(checkSyntax(text, validate)).toStrictEqual([]);
    },
  );

  it.each([
    { text: 'SELEC 1', at: 'SELEC' },
    { text: 'SELECT 1;\nSELECT * FORM t;', at: 'FORM' },
    { text: 'select * from t where', at: null },
  ])('flags one error in $text', ({ text, at }) => {
    const diagnostics = checkSyntax(text, validate);
    expect(diagnostics).toHaveLength(1);
    const [diagnostic] = diagnostics;
    if (!diagnostic) return;
    expect(diagnostic.severity).toBe('error');
    expect(diagnostic.message).not.toBe('');
    expect(diagnostic.from).toBeGreaterThanOrEqual(0);
    expect(diagnostic.to).toBeGreaterThan(diagnostic.from);
    expect(diagnostic.to).toBeLessThanOrEqual(text.length);
    if (at) expect(diagnostic.from).toBe(text.indexOf(at));
  });

  it.each([
    { label: 'empty', text: '' },
    { label: 'blank', text: ' \n\t ' },
    { label: 'over the size limit', text: `SELEC ${'x'.repeat(SYNTAX_CHECK_MAX_LENGTH)}` },
  ])('skips a text that is $label', ({ text }) => {
    let called = false;
    expect(
      checkSyntax(text, () => {
        called = true;
        return [{ startLine: 1, startColumn: 1, message: 'boom' }];
      }),
    ).toStrictEqual([]);
    expect(called).toBe(false);
  });

  it('still checks a text of exactly the limit', () => {
    const text = `SELEC ${'x'.repeat(SYNTAX_CHECK_MAX_LENGTH - 6)}`;
    expect(text).toHaveLength(SYNTAX_CHECK_MAX_LENGTH);
    expect(checkSyntax(text, () => [{ startLine: 1, startColumn: 1, endColumn: 6, message: 'bad' }])).toStrictEqual([
      { from: 0, to: 5, severity: 'error', message: 'bad' },
    ]);
  });
});

describe('placeDiagnostic', () => {
  const text = 'select 1;\nselect x frm t';
  it.each([
    { label: 'start and end', error: { startLine: 2, startColumn: 10, endLine: 2, endColumn: 13 }, from: 19, to: 22 },
    { label: 'no end: one character', error: { startLine: 2, startColumn: 10 }, from: 19, to: 20 },
    { label: 'end before start: one character', error: { startLine: 1, startColumn: 3, endLine: 1, endColumn: 1 }, from: 2, to: 3 },
    { label: 'start at the end: last character', error: { startLine: 2, startColumn: 15 }, from: 23, to: 24 },
    { label: 'start past the end: last character', error: { startLine: 9, startColumn: 40 }, from: 23, to: 24 },
    { label: 'end past the end: clamped', error: { startLine: 2, startColumn: 14, endLine: 2, endColumn: 99 }, from: 23, to: 24 },
  ])('$label', ({ error, from, to }) => {
    expect(placeDiagnostic(text, { ...error, message: 'm' })).toStrictEqual({ from, to, severity: 'error', message: 'm' });
  });

  it('keeps an empty message empty so the editor can use its own text', () => {
    expect(placeDiagnostic('x', { startLine: 1, startColumn: 1 }).message).toBe('');
  });
});
