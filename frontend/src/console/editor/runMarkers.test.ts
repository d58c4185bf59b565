import { describe, expect, it } from 'vitest';
import { runMarkers } from './runMarkers.ts';
import { restorableSelection } from './viewState.ts';

const lineNumbersOf = (text: string) => runMarkers(text).map((marker) => text.slice(0, marker.lineFrom).split('\n').length);

describe('run markers', () => {
  it.each<[string, string, number[]]>([
    ['one statement per line, no semicolons', 'SELECT 1\nSELECT 2', [1, 2]],
    ['two statements on one line: one marker', 'SELECT 1; SELECT 2;\nSELECT 3;', [1, 2]],
    ['indented statements count', '  SELECT 1;\n\t\tSELECT 2;', [1, 2]],
    ['a comment before the statement on its line: none', '/* c */ SELECT 1;\nSELECT 2;', [2]],
    ['a statement over several lines: its first line', 'SELECT a,\n  b\nFROM t;\n\nUPDATE t SET a = 1;', [1, 5]],
    ['continuation lines do not start statements', 'SELECT 1\nUNION ALL\nSELECT 2;\nINSERT INTO t\nSELECT 3;', [1, 4]],
    ['blank text', '  \n ', []],
  ])('%s', (_, text, expected) => {
    expect(lineNumbersOf(text)).toStrictEqual(expected);
  });

  it('carries the statement text', () => {
    expect(runMarkers('SELECT 1;\n  select 2 -- two\n').map((marker) => marker.sql)).toStrictEqual(['SELECT 1', 'select 2']);
  });
});

describe('saved selections', () => {
  const saved = { ranges: [{ anchor: 2, head: 5 }], main: 0 };
  it.each<[unknown, number, boolean]>([
    [saved, 10, true],
    [saved, 5, true],
    [saved, 4, false],
    [{ ranges: [], main: 0 }, 10, false],
    [{ ranges: [{ anchor: 1, head: 1 }], main: 1 }, 10, false],
    [null, 10, false],
    ['x', 10, false],
  ])('%j in a text of %i characters restores: %s', (value, length, expected) => {
    expect(restorableSelection(value, length) !== null).toBe(expected);
  });
});
