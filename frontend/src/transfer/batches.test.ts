import { describe, expect, it } from 'vitest';
import { splitStatementTexts } from '../console/statements/index.ts';
import { importBatches, importRefusal } from './batches.ts';

const statements = (count: number) => Array.from({ length: count }, (_, index) => `INSERT INTO t VALUES (${index + 1})`);

describe('import batches', () => {
  it.each([
    [0, []],
    [1, [[1, 1]]],
    [50, [[1, 50]]],
    [51, [[1, 50], [51, 51]]],
    [120, [[1, 50], [51, 100], [101, 120]]],
  ])('splits %i statements into the ranges %j', (count, ranges) => {
    const list = statements(count);
    const batches = importBatches(list);
    expect(batches.map((batch) => [batch.from, batch.to])).toStrictEqual(ranges);
    // Each batch holds its statements, each closed by ";", one per line, nothing lost or doubled.
    expect(batches.flatMap((batch) => batch.sql.split('\n'))).toStrictEqual(list.map((sql) => `${sql};`));
  });

  it('keeps bytes that are not UTF-8 (lone surrogates) and soft-started statements intact', () => {
    const text = "INSERT INTO b VALUES ('\udc80\udcff')\nCREATE TABLE c (id INT);\nSELECT 1";
    const list = splitStatementTexts(text, true);
    expect(list).toStrictEqual(["INSERT INTO b VALUES ('\udc80\udcff')", 'CREATE TABLE c (id INT)', 'SELECT 1']);
    expect(importBatches(list)[0]?.sql).toBe("INSERT INTO b VALUES ('\udc80\udcff');\nCREATE TABLE c (id INT);\nSELECT 1;");
  });

  it.each([
    [[], 'empty'],
    [['SELECT 1'], null],
    [['SELECT 1', 'delimiter $$'], 'delimiter'],
    [['  DELIMITER ;;'], 'delimiter'],
    [['DELIMITERS are fine'], null],
  ] as const)('refuses %j with %s', (list, reason) => {
    expect(importRefusal(list)).toBe(reason);
  });
});
