import { describe, expect, it } from 'vitest';
import { columnKey, displayColumns } from './columns.ts';
import { autoScrollStep, buildMetrics, hitTest, visibleColumnRange, visibleRowRange } from './metrics.ts';
import { canvasCellText } from './cellText.ts';

describe('display columns', () => {
  it.each([
    [[1], ['a', 'c']],
    [[0, 1, 2], ['a', 'b', 'c']],
    [[7, -1], ['a', 'b', 'c']],
  ])('hidden %j shows %j', (hidden, expected) => {
    expect(displayColumns(['a', 'b', 'c'], hidden).map((c) => c.name)).toEqual(expected);
  });

  it('two columns of the same name keep separate keys', () => {
    const [first, second] = displayColumns(['id', 'id'], []);
    expect(first!.key).toBe('id\u00000');
    expect(second!.key).toBe('id\u00001');
  });
});

describe('column metrics', () => {
  const cols = displayColumns(['a', 'b', 'c'], []);
  const widths = { [columnKey('a', 0)]: 100, [columnKey('b', 1)]: 200 };

  it('places columns after the 48 px number column; a column without width is 180 px', () => {
    const m = buildMetrics(cols, widths, new Set(), 0, 'content');
    expect(m.columns.map((c) => [c.left, c.width])).toEqual([[48, 100], [148, 200], [348, 180]]);
    expect(m.totalWidth).toBe(528);
  });

  it('fill mode shares the spare width among columns that are not user-sized', () => {
    const m = buildMetrics(cols, widths, new Set([columnKey('b', 1)]), 529 + 100, 'fill');
    expect(m.columns.map((c) => c.width)).toEqual([150, 200, 230]);
    expect(buildMetrics(cols, widths, new Set(), 529 + 100, 'content').totalWidth).toBe(528);
  });

  it('width lookup falls back to the source index, then the name', () => {
    expect(buildMetrics(cols, { '0': 70, c: 90 }, new Set(), 0, 'content').columns.map((c) => c.width)).toEqual([70, 180, 90]);
  });
});

describe('visible range', () => {
  it.each([
    [0, 260, 1000, 0, 10],
    [2600, 260, 1000, 98, 110],
    [2600, 260, 105, 98, 104],
  ])('scrollTop %d height %d of %d rows paints %d..%d', (top, height, count, first, last) => {
    expect(visibleRowRange(top, height, count)).toEqual({ first, last });
  });

  it('paints the viewport columns plus about 900 px either side', () => {
    const many = displayColumns(Array.from({ length: 100 }, (_, i) => `c${i}`), []);
    const m = buildMetrics(many, Object.fromEntries(many.map((c) => [c.key, 100])), new Set(), 0, 'content');
    expect(visibleColumnRange(m.columns, 0, 500)).toEqual({ first: 0, last: 13 });
    expect(visibleColumnRange(m.columns, 5000, 500)).toEqual({ first: 40, last: 63 });
  });
});

describe('hit testing', () => {
  const cols = displayColumns(['a', 'b'], []);
  const m = buildMetrics(cols, { [cols[0]!.key]: 100, [cols[1]!.key]: 100 }, new Set(), 0, 'content');
  const order = [5, 3, 9];

  it.each([
    // x, y, scrollLeft, scrollTop, clamp → [rowIndex, displayNumber, column name | null] | null
    [10, 5, 0, 0, false, [5, 1, null]],
    [60, 30, 0, 0, false, [3, 2, 'a']],
    [160, 60, 0, 0, false, [9, 3, 'b']],
    [60, 5, 100, 26, false, [3, 2, 'b']],
    [300, 5, 0, 0, false, null],
    [300, 5, 0, 0, true, [5, 1, 'b']],
    [60, 200, 0, 0, false, null],
    [60, 200, 0, 0, true, [9, 3, 'a']],
    [10, 5, 0, 0, true, [5, 1, 'a']],
  ] as const)('(%d, %d) scrolled (%d, %d) clamp %s', (x, y, left, top, clamp, expected) => {
    const hit = hitTest(x, y, left, top, order, m.columns, clamp);
    expect(hit && [hit.rowIndex, hit.displayRowNumber, hit.column?.name ?? null]).toEqual(expected);
  });
});

describe('drag edge scroll', () => {
  it.each([
    [48, 0],
    [47, 4],
    [24, 12],
    [0, 24],
    [-10, 24],
  ])('%d px from the edge moves %d px per frame', (distance, step) => {
    expect(autoScrollStep(distance)).toBe(step);
  });
});

describe('canvas cell text', () => {
  it.each([
    [null, 'NULL', true],
    ['first\nsecond', 'first', false],
    ['a\r\nb', 'a', false],
    [{ k: [1] }, '{"k":[1]}', false],
    [true, 'true', false],
    ['x'.repeat(9000), 'x'.repeat(8192) + '...', false],
  ])('%j draws %j', (value, text, isNull) => {
    expect(canvasCellText(value)).toEqual({ text, isNull });
  });
});
