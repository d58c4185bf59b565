import { describe, expect, it } from 'vitest';
import { quoteIdentifier } from '../../sql/index.ts';
import { inCondition, rowStatements, updateForCells, type RowStatementKind } from './statements.ts';
import type { CellRect, CopySource } from './types.ts';
import { tableFromQuery } from './values.ts';

const source: CopySource = {
  columns: ['id', 'k', 'note', 'at'],
  rows: [
    [1, 'a', "O'Brien", '2024-03-05 07:08:09'],
    [2, 'a', null, '2024-03-06 00:00:00'],
    [3, 'b', 'x\\', null],
  ],
  primaryKey: ['id'],
};
const all = [0, 1, 2, 3];
const rect = (minRow: number, maxRow: number, minCol: number, maxCol: number): CellRect => ({ minRow, maxRow, minCol, maxCol });

describe('copy entries', () => {
  it.each<[CellRect, number[], string]>([
    [rect(0, 1, 0, 1), all, "`id` IN (1, 2) AND `k` IN ('a')"],
    // A NULL cell gives IS NULL: IN (NULL) matches nothing.
    [rect(0, 2, 2, 2), all, "(`note` IN ('O''Brien', 'x\\\\') OR `note` IS NULL)"],
    [rect(1, 1, 2, 2), all, '`note` IS NULL'],
    [rect(1, 1, 0, 0), [3], '`at` IN (\'2024-03-06 00:00:00\')'],
    [rect(0, 0, 0, 1), [1, 2], "`k` IN ('a') AND `note` IN ('O''Brien')"],
  ])('IN condition of %j', (range, columns, text) => expect(inCondition(source, range, columns)).toStrictEqual({ text }));

  it('UPDATE of selected cells: one statement per row, back to back, keyed by id', () =>
    expect(updateForCells(source, '`shop`.`t`', rect(0, 1, 1, 2), all)).toStrictEqual({
      text: "UPDATE `shop`.`t` SET `k` = 'a', `note` = 'O''Brien' WHERE `id` = 1;UPDATE `shop`.`t` SET `k` = 'a', `note` = NULL WHERE `id` = 2;",
    }));

  const rowsText: Record<RowStatementKind, string> = {
    insert:
      "INSERT INTO `t` (`id`, `k`, `note`, `at`) VALUES (1, 'a', 'O''Brien', '2024-03-05 07:08:09');\n" +
      "INSERT INTO `t` (`id`, `k`, `note`, `at`) VALUES (3, 'b', 'x\\\\', NULL);",
    update:
      "UPDATE `t` SET `id` = 1, `k` = 'a', `note` = 'O''Brien', `at` = '2024-03-05 07:08:09' WHERE `id` = 1;\n" +
      "UPDATE `t` SET `id` = 3, `k` = 'b', `note` = 'x\\\\', `at` = NULL WHERE `id` = 3;",
    delete: 'DELETE FROM `t` WHERE `id` = 1;\nDELETE FROM `t` WHERE `id` = 3;',
  };
  it.each(Object.entries(rowsText) as [RowStatementKind, string][])('copy as %s', (kind, text) =>
    expect(rowStatements(kind, source, '`t`', [0, 2, 7])).toStrictEqual({ text }));

  it.each<[string, Partial<CopySource>, string, boolean]>([
    // The primary key wins even when it is not the first column and another is called id.
    ['the primary key', { primaryKey: ['user_id'] }, 'DELETE FROM `t` WHERE `user_id` = 7;', false],
    ['all primary key columns', { primaryKey: ['name', 'user_id'] }, "DELETE FROM `t` WHERE `name` = 'dup' AND `user_id` = 7;", false],
    ['a unique key without a primary key', { uniqueKeys: ['code'] }, "DELETE FROM `t` WHERE `code` = 'c7';", false],
    ['a key not in the result falls back', { primaryKey: ['missing'], uniqueKeys: ['code'] }, "DELETE FROM `t` WHERE `code` = 'c7';", false],
    [
      'all columns and LIMIT 1 without a key',
      {},
      "DELETE FROM `t` WHERE `name` = 'dup' AND `id` = 1 AND `user_id` = 7 AND `code` = 'c7' AND `gone` IS NULL LIMIT 1;",
      true,
    ],
  ])('DELETE keys rows by %s', (_, keys, text, allColumns) => {
    const table: CopySource = { columns: ['name', 'id', 'user_id', 'code', 'gone'], rows: [['dup', 1, 7, 'c7', null]], ...keys };
    expect(rowStatements('delete', table, '`t`', [0])).toStrictEqual(allColumns ? { text, allColumns } : { text });
  });

  it('a NULL key column gives IS NULL', () => {
    const table: CopySource = { columns: ['a', 'b', 'v'], rows: [[1, null, 'x']], primaryKey: ['a', 'b'] };
    expect(rowStatements('update', table, '`t`', [0])).toStrictEqual({
      text: "UPDATE `t` SET `a` = 1, `b` = NULL, `v` = 'x' WHERE `a` = 1 AND `b` IS NULL;",
    });
  });

  describe('binary values', () => {
    const binary: CopySource = {
      columns: ['id', 'bytes', 'flags', 'note'],
      columnTypes: ['INT', 'VARBINARY', 'BIT', 'TEXT'],
      rows: [
        [1, 'A\u0000<', '\u0005', 'x'],
        [2, '\u0000\uFFFD<', '\uFFFD', 'y'],
      ],
      lossy: true,
      primaryKey: ['id'],
    };

    it('writes exact bytes as X and b literals', () =>
      expect(rowStatements('insert', binary, '`t`', [0])).toStrictEqual({
        text: "INSERT INTO `t` (`id`, `bytes`, `flags`, `note`) VALUES (1, X'41003C', b'101', 'x');",
      }));

    it('asks for the exact bytes of cells the grid shows with replacement characters', () => {
      expect(rowStatements('insert', binary, '`t`', [1])).toStrictEqual({ needsRaw: [{ row: 1, column: 1 }, { row: 1, column: 2 }] });
      expect(inCondition(binary, rect(0, 1, 1, 1), [0, 1, 2, 3])).toStrictEqual({ needsRaw: [{ row: 1, column: 1 }] });
      // Without the result's mark the text is what the server holds, U+FFFD included.
      expect(rowStatements('delete', { ...binary, lossy: false, primaryKey: ['bytes'] }, '`t`', [1])).toStrictEqual({
        text: "DELETE FROM `t` WHERE `bytes` = X'00EFBFBD3C';",
      });
    });

    it('uses the fetched bytes', () => {
      const rawHex = new Map<string, string | null>([
        ['1:1', '00FF3C'],
        ['1:2', 'FF'],
      ]);
      expect(rowStatements('update', { ...binary, rawHex }, '`t`', [1])).toStrictEqual({
        text: "UPDATE `t` SET `id` = 2, `bytes` = X'00FF3C', `flags` = b'11111111', `note` = 'y' WHERE `id` = 2;",
      });
    });
  });

  it('writes hostile names and values so that they read back unchanged', () => {
    const hostile: CopySource = { columns: ['i`d', "n'o"], rows: [["'); DROP TABLE t; --\\", 'line\nnext\0end']] };
    expect(rowStatements('insert', hostile, quoteIdentifier('t`x'), [0])).toStrictEqual({
      text: "INSERT INTO `t``x` (`i``d`, `n'o`) VALUES ('''); DROP TABLE t; --\\\\', 'line\nnext\\0end');",
    });
  });

  const preview = 'abc\u2026 [9000 bytes]';
  it.each<[string, RowStatementKind | 'cells', unknown[][], boolean]>([
    ['a preview in any column stops INSERT', 'insert', [[1, 'a', preview, null]], true],
    ['a preview in any column stops UPDATE', 'update', [[1, 'a', preview, null]], true],
    ['DELETE only looks at the key', 'delete', [[1, 'a', preview, null]], false],
    ['DELETE with a preview key is refused', 'delete', [[preview, 'a', 'x', null]], true],
    ['cells UPDATE checks unselected columns of the rows', 'cells', [[1, 'a', 'x', preview]], true],
  ])('%s', (_, kind, rows, refused) => {
    const withPreview: CopySource = { ...source, rows };
    const outcome = kind === 'cells' ? updateForCells(withPreview, '`t`', rect(0, 0, 1, 1), all) : rowStatements(kind, withPreview, '`t`', [0]);
    expect('refused' in outcome && outcome.refused === 'truncated').toBe(refused);
  });

  it.each([
    ['SELECT * FROM users WHERE id = 1', '`users`'],
    ['select a from `shop`.`orders` o', '`shop`.`orders`'],
    ['SELECT * FROM "t_1"', '`t_1`'],
    ['SELECT 1', '`table_name_placeholder`'],
  ])('table of %j', (query, table) => expect(tableFromQuery(query)).toBe(table));

  it('gives nothing without rows or range', () => {
    expect(rowStatements('insert', source, '`t`', [])).toStrictEqual({ refused: 'nothing' });
    expect(updateForCells(source, '`t`', null, all)).toStrictEqual({ refused: 'nothing' });
    expect(inCondition(source, null, all)).toStrictEqual({ refused: 'nothing' });
  });
});
