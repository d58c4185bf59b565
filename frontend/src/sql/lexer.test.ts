import { describe, expect, it } from 'vitest';
import { tokenize } from './index.ts';

const texts = (sql: string, comments = false): string[] => tokenize(sql, comments).map((t) => t.text);

describe('lexer', () => {
  it('reads words, literals, symbols and depths, skipping blanks and comments', () => {
    const sql = "SELECT @v, @@x, $x, 'a''b\\'c', \"d\", `e``f`, 1.5 -- c\n# d\n/* e */ FROM f((g))";
    expect(tokenize(sql).map((t) => [t.text, t.kind, t.depth])).toEqual([
      ['SELECT', 'word', 0], ['@v', 'variable', 0], [',', 'symbol', 0], ['@@x', 'variable', 0], [',', 'symbol', 0],
      ['$x', 'word', 0], [',', 'symbol', 0], ["'a''b\\'c'", 'string', 0], [',', 'symbol', 0], ['"d"', 'string', 0],
      [',', 'symbol', 0], ['`e``f`', 'name', 0], [',', 'symbol', 0], ['1.5', 'number', 0], ['FROM', 'word', 0],
      ['f', 'word', 0], ['(', 'symbol', 0], ['(', 'symbol', 1], ['g', 'word', 2], [')', 'symbol', 1], [')', 'symbol', 0],
    ]);
  });

  it('keeps offsets and never lets the depth fall below 0', () => {
    expect(tokenize(') (a').map((t) => [t.start, t.end, t.depth])).toEqual([[0, 1, 0], [2, 3, 0], [3, 4, 1]]);
  });

  it.each<[string, string[]]>([
    ['5--1', ['5', '-', '-', '1']],
    ['5-- 1', ['5']],
    ['5--\t1', ['5']],
    ['5--\x011', ['5']],
    ['5--', ['5']],
    ['a # x\nb', ['a', 'b']],
    // The server ends a line comment at a line feed only.
    ['a # x\rFOR UPDATE', ['a']],
    ['a -- x\r\nb', ['a', 'b']],
    ["'open", ["'open"]],
    ['`a\\`b`', ['`a\\`', 'b', '`']],
    ["'#' \"--\" `/*`", ["'#'", '"--"', '`/*`']],
    ['a /* b */ c /* open', ['a', 'c']],
  ])('reads comments and quotes as the server does: %j', (sql, expected) => {
    expect(texts(sql)).toEqual(expected);
  });

  it.each<[string, [string, string][]]>([
    ["X'0aF' b'101' N'x' x 'y'", [["X'0aF'", 'string'], ["b'101'", 'string'], ["N'x'", 'string'], ['x', 'word'], ["'y'", 'string']]],
    ['0x1F 0b101 1e5 2.5E-3 .5', [['0x1F', 'number'], ['0b101', 'number'], ['1e5', 'number'], ['2.5E-3', 'number'], ['.', 'symbol'], ['5', 'number']]],
    ['1abc 0xzz 12', [['1abc', 'word'], ['0xzz', 'word'], ['12', 'number']]],
    ['t.`a` @`q`', [['t', 'word'], ['.', 'symbol'], ['`a`', 'name'], ['@', 'symbol'], ['`q`', 'name']]],
  ])('literal kinds: %j', (sql, expected) => {
    expect(tokenize(sql).map((t) => [t.text, t.kind])).toEqual(expected);
  });

  it('reads executable comments as code between two marks', () => {
    const sql = '/*!40101 SET @a = 1 */ /*M!100100 x */ /*! y */ /* z */';
    expect(tokenize(sql).map((t) => [t.text, t.kind])).toEqual([
      ['/*!40101', 'execOpen'], ['SET', 'word'], ['@a', 'variable'], ['=', 'symbol'], ['1', 'number'], ['*/', 'execClose'],
      ['/*M!100100', 'execOpen'], ['x', 'word'], ['*/', 'execClose'],
      ['/*!', 'execOpen'], ['y', 'word'], ['*/', 'execClose'],
    ]);
    // Outside an executable comment "*/" is two symbols.
    expect(texts('a */')).toEqual(['a', '*', '/']);
  });

  it('gives comments on request, with whether they are closed', () => {
    expect(tokenize("a -- x\n/* y */ /* z 'open", true).map((t) => [t.text, t.kind, t.closed])).toEqual([
      ['a', 'word', true], ['-- x', 'comment', true], ['/* y */', 'comment', true], ["/* z 'open", 'comment', false],
    ]);
    expect(tokenize("'a' 'b").map((t) => t.closed)).toEqual([true, false]);
    expect(tokenize("'a''").map((t) => t.closed)).toEqual([false]);
  });
});
