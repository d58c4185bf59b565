import { describe, expect, it } from 'vitest';
import { labelPlaces, pieRadius, pieSlices, shownPie, sliceLabel } from './pie.ts';

const records = (pairs: [unknown, number | null][]) => pairs.map(([x, y]) => ({ x, y: [y] }));

describe('pie slices', () => {
  it('sums per name in first-seen order, skipping values of zero or less', () => {
    const slices = pieSlices(records([['a', 10], ['b', 0], ['c', -3], ['b', 20], ['a', 10], [null, 5], ['d', null]]));
    expect(slices).toEqual([
      { name: 'a', value: 20, colorIndex: 0 },
      { name: 'b', value: 20, colorIndex: 1 },
      { name: '', value: 5, colorIndex: 2 },
    ]);
  });

  it.each([
    [[], ['a 50.0% (20/40)', 'b 50.0% (20/40)']],
    [['a'], ['b 100.0% (20/20)']],
    [['a', 'b'], []],
  ])('labels with %j hidden', (hidden, expected) => {
    const pie = shownPie(pieSlices(records([['a', 10], ['a', 10], ['b', 20]])), new Set(hidden));
    expect(pie.slices.map((slice) => sliceLabel(slice, pie.total, 'en'))).toEqual(expected);
  });

  it('cuts long names and formats numbers in the locale', () => {
    const pie = shownPie([{ name: 'a-very-long-category-name', value: 1234.5, colorIndex: 0 }], new Set());
    expect(sliceLabel(pie.slices[0]!, pie.total, 'de')).toBe('a-very-long-categ... 100.0% (1.234,5/1.234,5)');
  });

  it.each([
    [14, 108],
    [15, 92],
    [24, 92],
    [25, 76],
  ])('%i slices: radius %i', (count, radius) => {
    expect(pieRadius(count)).toBe(radius);
  });
});

describe('label places', () => {
  it('puts two halves on either side at their mid angles', () => {
    const [first, second] = labelPlaces([0.5, 0.5]);
    expect(first).toMatchObject({ side: 'right', angle: 0 });
    expect(second).toMatchObject({ side: 'left', angle: -180 });
    expect(first!.offset).toBeCloseTo(0);
    expect(second!.offset).toBeCloseTo(0);
  });

  it('keeps labels of one column at least the spacing apart and within the limit', () => {
    const shares = Array.from({ length: 12 }, () => 0.01).concat([0.88]);
    const places = labelPlaces(shares);
    for (const side of ['left', 'right'] as const) {
      const offsets = places.filter((place) => place.side === side).map((place) => place.offset).sort((a, b) => a - b);
      const limit = Math.max(128, Math.min(240, ((offsets.length - 1) * 18) / 2 + 12));
      offsets.forEach((offset, index) => {
        expect(Math.abs(offset)).toBeLessThanOrEqual(limit + 1e-9);
        if (index > 0) expect(offset - offsets[index - 1]!).toBeGreaterThanOrEqual(18 - 1e-9);
      });
    }
  });
});

describe('labels in a short plot', () => {
  it('keeps in each column as many labels as fit, those of the largest slices, within the height', () => {
    const weights = Array.from({ length: 25 }, (_, i) => (i % 5) + 1);
    const total = weights.reduce((sum, weight) => sum + weight, 0);
    const shares = weights.map((weight) => weight / total);
    const halfHeight = 50;
    const places = labelPlaces(shares, halfHeight);
    for (const side of ['left', 'right'] as const) {
      const column = places.filter((place) => place.side === side);
      const all = labelPlaces(shares).filter((place) => place.side === side);
      expect(column.length).toBeGreaterThan(0);
      expect(column.length).toBeLessThan(all.length);
      const offsets = column.map((place) => place.offset).sort((a, b) => a - b);
      offsets.forEach((offset, index) => {
        expect(Math.abs(offset)).toBeLessThanOrEqual(halfHeight + 1e-9);
        if (index > 0) expect(offset - offsets[index - 1]!).toBeGreaterThanOrEqual(14 - 1e-9);
      });
      // Dropped labels are of slices no larger than any kept one.
      const keptShares = column.map((place) => shares[place.index]!);
      const dropped = all.filter((place) => !column.some((kept) => kept.index === place.index));
      for (const place of dropped) expect(shares[place.index]!).toBeLessThanOrEqual(Math.min(...keptShares));
    }
  });

  it('keeps every label when the plot is tall enough', () => {
    const shares = [0.4, 0.3, 0.2, 0.1];
    expect(labelPlaces(shares, 400).map((place) => place.index)).toEqual([0, 1, 2, 3]);
  });
});
