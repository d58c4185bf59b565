import { describe, expect, it } from 'vitest';
import {
  applyRowLimit,
  buildCountQuery,
  hasTopLevelLimit,
  isSelectStatement,
  lastStatementWithoutLimit,
  normalizeRowLimit,
  stripLimit,
  stripTrailingSemicolon,
} from './index.ts';

describe('statement tests', () => {
  it.each<[string, boolean]>([
    ['SELECT 1', true],
    ['  select * from t', true],
    ['/* hint */ SELECT 1', true],
    ['WITH x AS (SELECT 1) SELECT * FROM x', true],
    ['WITH x AS (SELECT 1) UPDATE t JOIN x SET a = 1', false],
    ['WITH x AS (SELECT 1) DELETE FROM t', false],
    ['(SELECT 1) UNION (SELECT 2)', false],
    ['UPDATE t SET a = (SELECT 1)', false],
    ['SHOW TABLES', false],
    ['', false],
  ])('isSelectStatement(%j) is %s', (sql, expected) => {
    expect(isSelectStatement(sql)).toBe(expected);
  });

  it.each<[string, boolean]>([
    ['SELECT * FROM t limit 5', true],
    ['SELECT * FROM (SELECT 1 LIMIT 1) x', false],
    ["SELECT 'LIMIT 1', `limit` FROM t -- LIMIT 1", false],
  ])('hasTopLevelLimit(%j) is %s', (sql, expected) => {
    expect(hasTopLevelLimit(sql)).toBe(expected);
  });

  it.each<[string, string]>([
    ['SELECT 1;', 'SELECT 1'],
    ['  SELECT 1 ;  ', 'SELECT 1'],
    ['SELECT 1; -- done', 'SELECT 1 -- done'],
    ["SELECT ';'", "SELECT ';'"],
    ['SELECT 1;;', 'SELECT 1;'],
    ['SELECT 1 -;-- 1', 'SELECT 1 --- 1'],
    // Without the semicolon the two dashes would become a comment.
    ['SELECT 1 --;', 'SELECT 1 --;'],
  ])('stripTrailingSemicolon(%j)', (sql, expected) => {
    expect(stripTrailingSemicolon(sql)).toBe(expected);
  });
});

describe('normalizeRowLimit', () => {
  it.each<[unknown, number | undefined, number]>([
    [0, undefined, 1],
    [-3, undefined, 1],
    [123.9, undefined, 123],
    [50000, undefined, 10000],
    ['50', undefined, 200],
    [Number.NaN, undefined, 200],
    [Number.POSITIVE_INFINITY, undefined, 200],
    [undefined, undefined, 200],
    [500, 100, 100],
    [null, 100, 100],
  ])('%s (max %s) gives %s', (value, maximum, expected) => {
    expect(normalizeRowLimit(value, maximum)).toBe(expected);
  });
});

describe('applyRowLimit', () => {
  it.each<[string, string, unknown, string, boolean]>([
    ['a plain SELECT', 'SELECT * FROM t', 50, 'SELECT * FROM t\nLIMIT 50;', true],
    ['its semicolon', 'SELECT * FROM t ;', 50, 'SELECT * FROM t\nLIMIT 50;', true],
    ['a trailing line comment', 'SELECT * FROM t -- last', 50, 'SELECT * FROM t\nLIMIT 50; -- last', true],
    ['a comment after the semicolon', 'SELECT * FROM t; # last', 50, 'SELECT * FROM t\nLIMIT 50; # last', true],
    ['a LIMIT inside a subquery', 'SELECT * FROM (SELECT 1 LIMIT 1) x', 50, 'SELECT * FROM (SELECT 1 LIMIT 1) x\nLIMIT 50;', true],
    ['FOR UPDATE', 'SELECT * FROM t WHERE a = 1 FOR UPDATE', 50, 'SELECT * FROM t WHERE a = 1\nLIMIT 50\nFOR UPDATE;', true],
    ['LOCK IN SHARE MODE', 'SELECT * FROM t LOCK IN SHARE MODE;', 50, 'SELECT * FROM t\nLIMIT 50\nLOCK IN SHARE MODE;', true],
    ['FOR SYSTEM_TIME', 'SELECT * FROM t FOR SYSTEM_TIME ALL', 50, 'SELECT * FROM t FOR SYSTEM_TIME ALL\nLIMIT 50;', true],
    ['WITH … SELECT', 'WITH x AS (SELECT 1) SELECT * FROM x', 7, 'WITH x AS (SELECT 1) SELECT * FROM x\nLIMIT 7;', true],
    ['a limit that is not a number', 'SELECT 1', 'many', 'SELECT 1\nLIMIT 200;', true],
    ['a limit above the maximum', 'SELECT 1', 1e9, 'SELECT 1\nLIMIT 10000;', true],
    ['a top-level LIMIT', 'SELECT * FROM t LIMIT 5', 50, 'SELECT * FROM t LIMIT 5;', false],
    ['not a SELECT', 'UPDATE t SET a = 1; -- x', 50, 'UPDATE t SET a = 1; -- x', false],
    ['only a comment', '-- nothing', 50, ';-- nothing', false],
    ['a CR inside a trailing comment', 'SELECT a FROM t # x\rFOR UPDATE', 50, 'SELECT a FROM t\nLIMIT 50; # x\rFOR UPDATE', true],
    // The line feed before LIMIT would make "--" a comment; the text goes out as written.
    ['dashes at the seam', 'SELECT 5--FOR UPDATE', 50, 'SELECT 5--FOR UPDATE;', false],
    // The LIMIT and the semicolon would land inside the string.
    ['an unterminated string', "SELECT 'abc", 50, "SELECT 'abc", false],
  ])('%s', (_name, sql, limit, query, limitApplied) => {
    expect(applyRowLimit(sql, limit)).toEqual({ query, limitApplied });
  });
});

describe('stripLimit and the queries built from it', () => {
  it.each<[string, string]>([
    ['SELECT * FROM t LIMIT 10, 20 FOR UPDATE', 'SELECT * FROM t\nFOR UPDATE'],
    ['SELECT * FROM t limit 10 offset 5;', 'SELECT * FROM t'],
    ['SELECT * FROM t LIMIT 10 -- top ten', 'SELECT * FROM t\n-- top ten'],
    ['SELECT * FROM t LIMIT 10, x', 'SELECT * FROM t\n, x'],
    ['SELECT * FROM (SELECT 1 LIMIT 1) x', 'SELECT * FROM (SELECT 1 LIMIT 1) x'],
    ['SELECT * FROM t LIMIT ?', 'SELECT * FROM t LIMIT ?'],
    ['SELECT 5--LIMIT 1', 'SELECT 5--LIMIT 1'],
  ])('stripLimit(%j)', (sql, expected) => {
    expect(stripLimit(sql)).toBe(expected);
  });

  it.each<[string, string | null]>([
    ['UPDATE t SET a = 1', null],
    ['SELECT * FROM t LIMIT 10;', 'SELECT COUNT(*) AS total FROM (\nSELECT * FROM t LIMIT 10\n) AS pellory_count_source;'],
    ['SELECT 1 -- x', 'SELECT COUNT(*) AS total FROM (\nSELECT 1 -- x\n) AS pellory_count_source;'],
    ["SELECT 'abc", null],
    ['SELECT 1 /* open', null],
  ])('buildCountQuery(%j)', (sql, expected) => {
    expect(buildCountQuery(sql)).toBe(expected);
  });

  it.each<[string, string | null]>([
    ['SELECT 1;\nSELECT * FROM t LIMIT 5;\n-- end', 'SELECT * FROM t'],
    ['SELECT 1; DELETE FROM t LIMIT 5', 'DELETE FROM t LIMIT 5'],
    ['SELECT 1\nSELECT 2 LIMIT 3', 'SELECT 1\nSELECT 2'],
    ['  -- only a comment\n', null],
  ])('lastStatementWithoutLimit(%j)', (text, expected) => {
    expect(lastStatementWithoutLimit(text)).toBe(expected);
  });
});
