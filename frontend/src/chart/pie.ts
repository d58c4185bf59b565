// Pie slices and the placement of their labels in two columns beside the pie.

import { cellText, numericValue, type Cell } from './chartData.ts';

export interface Slice {
  name: string;
  value: number;
  /** Position among all slices, hidden ones included: picks the colour. */
  colorIndex: number;
}

/** Positive values summed per name, in the order names first appear. */
export function pieSlices(records: readonly { x: Cell; y: (number | null)[] }[]): Slice[] {
  const byName = new Map<string, Slice>();
  for (const record of records) {
    const value = numericValue(record.y[0] ?? null) ?? 0;
    if (value <= 0) continue;
    const name = cellText(record.x);
    const slice = byName.get(name);
    if (slice) slice.value += value;
    else byName.set(name, { name, value, colorIndex: byName.size });
  }
  return [...byName.values()];
}

export interface ShownSlice extends Slice {
  share: number;
}

export interface ShownPie {
  slices: ShownSlice[];
  total: number;
}

export function shownPie(slices: readonly Slice[], hidden: ReadonlySet<string>): ShownPie {
  const visible = slices.filter((slice) => !hidden.has(slice.name));
  const total = visible.reduce((sum, slice) => sum + slice.value, 0);
  if (total === 0) return { slices: [], total: 0 };
  return { slices: visible.map((slice) => ({ ...slice, share: slice.value / total })), total };
}

export function pieRadius(count: number): number {
  if (count > 24) return 76;
  if (count > 14) return 92;
  return 108;
}

function labelSpacing(count: number): number {
  if (count > 24) return 14;
  if (count > 14) return 16;
  return 18;
}

export const LABEL_REACH = 146;

export interface LabelPlace {
  /** Slice index in the shown order. */
  index: number;
  side: 'left' | 'right';
  /** Mid angle in degrees (0 = right, counter-clockwise positive). */
  angle: number;
  /** Vertical offset from the centre, pixels, down positive. */
  offset: number;
}

function columnLimit(count: number, gap: number, halfHeight: number): number {
  return Math.min(halfHeight, Math.max(128, Math.min(240, ((count - 1) * gap) / 2 + 12)));
}

/**
 * Spreads labels in each column so they keep their distance and stay within ±limit: pushed
 * down from the top where they crowd, then up from the bottom. Both bounds hold whenever the
 * column fits, (count - 1) * gap <= 2 * limit.
 */
function spread(offsets: number[], gap: number, limit: number): number[] {
  const count = offsets.length;
  if (count === 0) return offsets;
  const out = offsets.map((offset) => Math.max(-limit, Math.min(limit, offset)));
  for (let i = 1; i < count; i += 1) out[i] = Math.max(out[i] as number, (out[i - 1] as number) + gap);
  out[count - 1] = Math.min(out[count - 1] as number, limit);
  for (let i = count - 2; i >= 0; i -= 1) out[i] = Math.min(out[i] as number, (out[i + 1] as number) - gap);
  return out;
}

/**
 * Label places for the slices, in the shown order. `halfHeight` is how far from the centre a label
 * may sit: a column with more labels than fit keeps those of its largest slices, and the others
 * are left to the tooltip (they are missing from the answer).
 */
export function labelPlaces(shares: readonly number[], halfHeight = Infinity): LabelPlace[] {
  const gap = labelSpacing(shares.length);
  let before = 0;
  const places: LabelPlace[] = shares.map((share, index) => {
    const angle = 90 - (before + share / 2) * 360;
    before += share;
    const radians = (-angle * Math.PI) / 180;
    return { index, side: Math.cos(radians) >= 0 ? 'right' : 'left', angle, offset: Math.sin(radians) * LABEL_REACH };
  });
  const kept: LabelPlace[] = [];
  for (const side of ['left', 'right'] as const) {
    let column = places.filter((place) => place.side === side);
    let limit = columnLimit(column.length, gap, halfHeight);
    const capacity = limit < 0 ? 0 : Math.floor((2 * limit) / gap) + 1;
    if (column.length > capacity) {
      column = [...column].sort((a, b) => (shares[b.index] as number) - (shares[a.index] as number)).slice(0, capacity);
      limit = columnLimit(column.length, gap, halfHeight);
    }
    column.sort((a, b) => a.offset - b.offset);
    const offsets = spread(
      column.map((place) => place.offset),
      gap,
      limit,
    );
    column.forEach((place, i) => {
      place.offset = offsets[i] as number;
    });
    kept.push(...column);
  }
  return kept.sort((a, b) => a.index - b.index);
}

export function shortName(name: string): string {
  return name.length > 18 ? `${name.slice(0, 17)}...` : name;
}

/** "name 50.0% (20/40)" with the numbers in the user's locale. */
export function sliceLabel(slice: ShownSlice, total: number, locale: string): string {
  const format = new Intl.NumberFormat(locale);
  return `${shortName(slice.name)} ${(slice.share * 100).toFixed(1)}% (${format.format(slice.value)}/${format.format(total)})`;
}
