// Column width from the header name and a sample of values, per density.

import type { ColumnWidthDensity } from '../../shell/settings/settingsRecord.ts';
import { MIN_COLUMN_WIDTH } from './constants.ts';
import { valueText } from './cellText.ts';

export interface DensityParams {
  charWidth: number;
  headerControlWidth: number;
  cellInset: number;
  valueTextLimit: number;
  maxWidth: number;
  sampleRows: number;
  percentile: number;
}

export const DENSITY_PARAMS: Record<ColumnWidthDensity, DensityParams> = {
  compact: { charWidth: 7, headerControlWidth: 45, cellInset: 24, valueTextLimit: 20, maxWidth: 480, sampleRows: 30, percentile: 100 },
  standard: { charWidth: 8, headerControlWidth: 83, cellInset: 24, valueTextLimit: 40, maxWidth: 360, sampleRows: 50, percentile: 90 },
  comfortable: { charWidth: 8, headerControlWidth: 83, cellInset: 24, valueTextLimit: 120, maxWidth: 600, sampleRows: 50, percentile: 95 },
};

const HEADER_MAX = 500;
const VALUE_EXTRA = 12;

/** Wide (CJK and other non-ASCII) code points take two character cells. */
export function nameWidth(name: string, charWidth: number): number {
  let width = 0;
  for (const ch of name) width += (ch.codePointAt(0) ?? 0) > 126 ? 2 * charWidth : charWidth;
  return width;
}

/** All rows when few, else the first ceil(n/2) and last floor(n/2). */
export function sampleRowIndexes(rowCount: number, sampleRows: number): number[] {
  if (rowCount <= sampleRows) return Array.from({ length: rowCount }, (_, i) => i);
  const head = Math.ceil(sampleRows / 2);
  const tail = Math.floor(sampleRows / 2);
  const out: number[] = [];
  for (let i = 0; i < head; i++) out.push(i);
  for (let i = rowCount - tail; i < rowCount; i++) out.push(i);
  return out;
}

export function pickPercentile(values: number[], percentile: number): number {
  if (values.length === 0) return 0;
  if (percentile >= 100) return Math.max(...values);
  if (values.length === 1) return values[0]!;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((percentile / 100) * sorted.length))]!;
}

function estimateWith(
  name: string,
  rows: readonly (readonly unknown[])[],
  sourceIndex: number,
  params: DensityParams,
  useValues: boolean,
): number {
  const header = Math.min(HEADER_MAX, nameWidth(name, params.charWidth) + params.headerControlWidth);
  if (!useValues) return Math.max(MIN_COLUMN_WIDTH, Math.round(header));
  const measured: number[] = [];
  for (const r of sampleRowIndexes(rows.length, params.sampleRows)) {
    const text = valueText(rows[r]?.[sourceIndex]);
    if (text === null) continue;
    measured.push(Math.min(text.length, params.valueTextLimit) * params.charWidth + params.cellInset + VALUE_EXTRA);
  }
  const value = measured.length ? pickPercentile(measured, params.percentile) : 0;
  return Math.max(MIN_COLUMN_WIDTH, Math.round(Math.max(header, Math.min(params.maxWidth, value))));
}

export function estimateColumnWidth(
  name: string,
  rows: readonly (readonly unknown[])[],
  sourceIndex: number,
  density: ColumnWidthDensity,
): number {
  return estimateWith(name, rows, sourceIndex, DENSITY_PARAMS[density], density !== 'compact');
}

/** Double-click fit: wider limits, and values are always looked at. */
export function autoFitColumnWidth(
  name: string,
  rows: readonly (readonly unknown[])[],
  sourceIndex: number,
  density: ColumnWidthDensity,
): number {
  const params = { ...DENSITY_PARAMS[density], maxWidth: 1200, valueTextLimit: 160 };
  return estimateWith(name, rows, sourceIndex, params, true);
}
