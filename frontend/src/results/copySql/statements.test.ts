import { describe, expect, it } from 'vitest';
import { quoteIdentifier } from '../../sql/index.ts';
import { inCondition, rowStatements, updateForCells, type RowStatementKind } from './statements.ts';
import type { CellRect, CopySource } from './types.ts';
import { keyColumnIndex, tableFromQuery } from './values.ts';

const source: CopySource = {
  columns: ['id', 'k', 'note', 'at'],
  rows: [
    [1, 'a', "O'Brien", '2024-03-05 07:08:09'],
    [2, 'a', null, '2024-03-06 00:00:00'],
    [3, 'b', 'x\\', null],
  ],
};
const all = [0, 1, 2, 3];
const rect = (minRow: number, maxRow: number, minCol: number, maxCol: number): CellRect => ({ minRow, maxRow, minCol, maxCol });

describe('copy entries', () => {
  it.each<[CellRect, number[], string]>([
    [rect(0, 1, 0, 1), all, "id IN (1, 2) AND k IN ('a')"],
    [rect(0, 2, 2, 2), all, "note IN ('O''Brien', NULL, 'x\\\\')"],
    [rect(1, 1, 0, 0), [3], 'at IN (\'2024-03-06 00:00:00\')'],
    [rect(0, 0, 0, 1), [1, 2], "k IN ('a') AND note IN ('O''Brien')"],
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

  it('keys by ID in another case, else the first column; a null key gives = NULL', () => {
    const upper: CopySource = { columns: ['name', 'ID'], rows: [['n', 7]] };
    expect(rowStatements('delete', upper, '`t`', [0])).toStrictEqual({ text: 'DELETE FROM `t` WHERE `ID` = 7;' });
    const noId: CopySource = { columns: ['code', 'v'], rows: [[null, 1]] };
    expect(rowStatements('update', noId, '`t`', [0])).toStrictEqual({ text: 'UPDATE `t` SET `code` = NULL, `v` = 1 WHERE `code` = NULL;' });
    expect(keyColumnIndex(['a', 'Id', 'id'])).toBe(1);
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
    const withPreview: CopySource = { columns: source.columns, rows };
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
