import { describe, expect, it } from 'vitest';
import type { CellRect } from '../copySql/types.ts';
import { gridMenuLines, type GridMenuShape } from './menuEntries.ts';
import { CELL_MENU, menuPosition, ROW_MENU_ON_CELL, ROW_MENU_ON_NUMBER, rowMenuTargets, rowStatementRows, type SelectionSnapshot } from './menuTargets.ts';

const rect = (minRow: number, maxRow: number, minCol: number, maxCol: number): CellRect => ({ minRow, maxRow, minCol, maxCol });
const snap = (selectedRows: number[], range: CellRect | null): SelectionSnapshot => ({ selectedRows, range });

describe('rows a table view menu acts on', () => {
  it.each<[string, SelectionSnapshot, number, number | null, SelectionSnapshot, number[]]>([
    ['a cell outside the range moves the range there', snap([], rect(0, 2, 0, 1)), 5, 3, snap([], rect(5, 5, 3, 3)), [5]],
    ['a cell inside a multi-row range keeps it and takes all its rows', snap([], rect(1, 3, 0, 1)), 2, 1, snap([], rect(1, 3, 0, 1)), [1, 2, 3]],
    ['a multi-row range is clipped to existing rows', snap([], rect(8, 12, 0, 0)), 9, 0, snap([], rect(8, 12, 0, 0)), [8, 9]],
    ['a cell in the range rows but another column still acts on those rows', snap([], rect(1, 3, 0, 0)), 2, 4, snap([], rect(2, 2, 4, 4)), [1, 2, 3]],
    ['selected rows holding the clicked row win', snap([4, 1], null), 4, 0, snap([4, 1], rect(4, 4, 0, 0)), [1, 4]],
    ['a row number clears the range and selects an unselected row', snap([1], rect(0, 1, 0, 0)), 6, null, snap([6], null), [6]],
    ['a row number inside the selected rows keeps them', snap([2, 6], null), 6, null, snap([2, 6], null), [2, 6]],
  ])('%s', (_, before, row, column, selection, rows) =>
    expect(rowMenuTargets(before, { row, column }, 10)).toStrictEqual({ selection, rowIndexes: rows }));

  it.each<[SelectionSnapshot, number, number[], number[]]>([
    [snap([3, 1], null), 3, [3], [1, 3]],
    [snap([3], null), 3, [3], [3]],
    [snap([], rect(1, 2, 0, 0)), 2, [2], [1, 2]],
    [snap([], rect(1, 2, 0, 0)), 5, [5], [5]],
    [snap([7, 8], null), 2, [2], [2]],
  ])('row statements for %j clicked on %i', (selection, clicked, menuRows, rows) =>
    expect(rowStatementRows(selection, clicked, menuRows, 10)).toStrictEqual(rows));

  it.each([
    [{ x: 100, y: 100 }, ROW_MENU_ON_CELL, { x: 100, y: 100 }],
    [{ x: 900, y: 700 }, ROW_MENU_ON_CELL, { x: 770, y: 430 }],
    [{ x: 900, y: 700 }, ROW_MENU_ON_NUMBER, { x: 770, y: 590 }],
    [{ x: 830, y: 650 }, CELL_MENU, { x: 810, y: 590 }],
  ])('menu at %j', (pointer, box, at) => expect(menuPosition(pointer, { width: 1000, height: 750 }, box)).toStrictEqual(at));
});

describe('menu entries', () => {
  const ids = (shape: GridMenuShape) => gridMenuLines(shape).map((line) => ('id' in line ? line.id : line.separator));
  it.each<[GridMenuShape, string[]]>([
    [
      { kind: 'cell', onCell: true, hasTable: false, canFilter: false },
      ['copy', 'copy-in', 'copy-update-cells', 'cell-separator', 'view-row'],
    ],
    [
      { kind: 'row', onCell: true, hasTable: true, canFilter: true },
      ['copy', 'copy-in', 'copy-update-cells', 'filter-separator', 'filter', 'exclude', 'cell-row-separator', 'view-row',
        'row-copy-separator', 'copy-insert', 'copy-update-row', 'copy-delete'],
    ],
    [
      { kind: 'row', onCell: false, hasTable: true, canFilter: true },
      ['view-row', 'row-copy-separator', 'copy-insert', 'copy-update-row', 'copy-delete'],
    ],
  ])('%j', (shape, expected) => expect(ids(shape)).toStrictEqual(expected));
});
