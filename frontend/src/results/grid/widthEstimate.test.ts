import { describe, expect, it } from 'vitest';
import { autoFitColumnWidth, estimateColumnWidth, nameWidth, pickPercentile, sampleRowIndexes } from './widthEstimate.ts';

const column = (values: unknown[]) => values.map((v) => [v]);

describe('column width estimate', () => {
  it.each([
    ['id', 8, 16],
    ['名字', 8, 32],
    ['a名', 7, 21],
    ['é', 8, 16],
    ['~', 8, 8],
  ])('name %j at char width %d measures %d', (name, charWidth, expected) => {
    expect(nameWidth(name, charWidth)).toBe(expected);
  });

  it('a CJK header is estimated twice as wide per character as a Latin one', () => {
    const latin = estimateColumnWidth('abcdefghijklmnopqrst', [], 0, 'standard');
    const cjk = estimateColumnWidth('一二三四五六七八九十一二三四五六七八九十', [], 0, 'standard');
    expect(latin).toBe(20 * 8 + 83);
    expect(cjk).toBe(Math.min(500, 40 * 8 + 83));
  });

  it.each([
    [3, 50, [0, 1, 2]],
    [10, 4, [0, 1, 8, 9]],
    [10, 5, [0, 1, 2, 8, 9]],
  ])('sampling %d rows with %d samples takes both ends', (count, samples, expected) => {
    expect(sampleRowIndexes(count, samples)).toEqual(expected);
  });

  it.each([
    [[5, 1, 9], 100, 9],
    [[7], 90, 7],
    [[1, 2, 3, 4, 5, 6, 7, 8, 9, 10], 90, 10],
    [[10, 1, 2, 3, 4, 5, 6, 7, 8, 9], 50, 6],
  ])('percentile of %j at %d is %d', (values, percentile, expected) => {
    expect(pickPercentile(values, percentile)).toBe(expected);
  });

  it.each([
    // header "v" = 8 + 83 = 91; value of 10 chars = 10*8+24+12 = 116
    ['standard', column(['aaaaaaaaaa']), 116],
    // capped at 40 chars: 40*8+36 = 356
    ['standard', column(['x'.repeat(100)]), 356],
    // comfortable caps at 120 chars → 996, then max width 600
    ['comfortable', column(['x'.repeat(200)]), 600],
    // compact ignores values: max(60, 7 + 45)
    ['compact', column(['x'.repeat(200)]), 60],
    // nulls are not measured
    ['standard', column([null, null]), 91],
  ] as const)('%s density on %j gives %d', (density, rows, expected) => {
    expect(estimateColumnWidth('v', rows, 0, density)).toBe(expected);
  });

  it('only the sampled rows count: a long value in the middle of a large result is not seen', () => {
    const rows = column(Array.from({ length: 200 }, (_, i) => (i === 100 ? 'x'.repeat(40) : 'a')));
    expect(estimateColumnWidth('v', rows, 0, 'standard')).toBe(91);
    rows[199] = ['x'.repeat(40)];
    // one long value among 50 samples stays above the 90th percentile
    expect(estimateColumnWidth('v', rows, 0, 'standard')).toBe(91);
  });

  it('auto-fit looks at values even in compact density and allows wider columns', () => {
    expect(autoFitColumnWidth('v', column(['x'.repeat(500)]), 0, 'compact')).toBe(160 * 7 + 36);
    expect(autoFitColumnWidth('v', column(['x'.repeat(500)]), 0, 'standard')).toBe(1200);
  });
});
