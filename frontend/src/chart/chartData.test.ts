import { describe, expect, it } from 'vitest';
import { axesAfterRefresh, chartRecords, chartRows, defaultAxes, numericColumns, numericValue, seriesData } from './chartData.ts';
import { canGenerate, INITIAL_CHART_STATE, toggleY, withNewResult } from './chartState.ts';

describe('numericValue', () => {
  it.each<[unknown, number | null]>([
    [12, 12],
    [-1.5, -1.5],
    [Number.NaN, null],
    [Number.POSITIVE_INFINITY, null],
    ['42', 42],
    [' 3.5 ', 3.5],
    ['1e3', 1000],
    ['12abc', null],
    ['', null],
    ['   ', null],
    [null, null],
    [true, null],
    ['Infinity', null],
  ])('%j', (value, expected) => {
    expect(numericValue(value)).toBe(expected);
  });
});

describe('numericColumns and default axes', () => {
  it.each<[string, string[], unknown[][], string[], { x: string; y: string[] }]>([
    ['numeric text counts', ['name', 'amount', 'note'], [['a', '10', null], ['b', 'x', '']], ['amount'], { x: 'name', y: ['amount'] }],
    ['one numeric row is enough', ['k', 'v'], [[null, 'n/a'], ['2', '5']], ['k', 'v'], { x: 'k', y: ['k'] }],
    ['no numeric column', ['a', 'b'], [['x', 'y']], [], { x: 'a', y: [] }],
    ['no rows', ['a'], [], [], { x: 'a', y: [] }],
  ])('%s', (_name, columns, rows, numeric, axes) => {
    expect(numericColumns(columns, rows)).toEqual(numeric);
    expect(defaultAxes(columns, numeric)).toEqual(axes);
  });
});

describe('axesAfterRefresh', () => {
  it.each([
    [{ x: 'day', y: ['total', 'gone'] }, ['day', 'total', 'n'], ['total', 'n'], { x: 'day', y: ['total'] }],
    [{ x: 'gone', y: ['gone'] }, ['day', 'n'], ['n'], { x: 'day', y: ['n'] }],
    [{ x: 'day', y: [] }, ['day'], [], { x: 'day', y: [] }],
  ])('%j over %j', (previous, columns, numeric, expected) => {
    expect(axesAfterRefresh(previous, columns, numeric)).toEqual(expected);
  });
});

describe('chart rows and records', () => {
  const columns = ['city', 'n', 'avg'];
  const rows = [
    ['Oslo', '3', '1.5'],
    ['Rome', 5, null],
    ['Kyiv', 'many', '2'],
  ];
  it('follows the display order and keeps X values as they are', () => {
    const ordered = chartRows(rows, [2, 0, 7]);
    expect(ordered).toEqual([rows[2], rows[0]]);
    const records = chartRecords(columns, ordered, { x: 'city', y: ['avg', 'n'] });
    expect(records).toEqual([
      { x: 'Kyiv', y: [2, null] },
      { x: 'Oslo', y: [1.5, 3] },
    ]);
    expect(seriesData(records)).toEqual([
      { x: 'Kyiv', y0: 2, y1: null },
      { x: 'Oslo', y0: 1.5, y1: 3 },
    ]);
  });
});

describe('chart state', () => {
  const chosen = { ...INITIAL_CHART_STATE, xAxisCol: 'day', yAxisCols: ['total'], hiddenSeries: ['total'], hiddenSlices: ['a'], generated: true, lastRefresh: 5 };
  it.each([
    ['a new result resets to the defaults', false, { xAxisCol: 'name', yAxisCols: ['n'], generated: false, lastRefresh: null }],
    ['a refresh keeps what fits and shows the chart', true, { xAxisCol: 'name', yAxisCols: ['n'], generated: true, lastRefresh: 5 }],
  ])('%s', (_name, fromRefresh, expected) => {
    const next = withNewResult(chosen, ['name', 'n'], ['n'], fromRefresh);
    expect(next).toMatchObject({ ...expected, hiddenSeries: [], hiddenSlices: [] });
  });

  it('keeps Y columns in the order ticked and stops showing the chart', () => {
    const once = toggleY({ ...chosen, yMenuOpen: true }, 'b');
    expect(once).toMatchObject({ yAxisCols: ['total', 'b'], generated: false, yMenuOpen: false });
    expect(toggleY(once, 'total').yAxisCols).toEqual(['b']);
  });

  it.each([
    [{ xAxisCol: 'x', yAxisCols: ['y'] }, 1, true],
    [{ xAxisCol: 'x', yAxisCols: ['y'] }, 0, false],
    [{ xAxisCol: '', yAxisCols: ['y'] }, 3, false],
    [{ xAxisCol: 'x', yAxisCols: [] }, 3, false],
  ])('generate with %j and %i rows: %s', (axes, rowCount, expected) => {
    expect(canGenerate({ ...INITIAL_CHART_STATE, ...axes }, rowCount)).toBe(expected);
  });
});
