// Paints the visible part of the grid body onto a viewport-sized canvas.

import { canvasCellText } from './cellText.ts';
import type { GridColours } from './colours.ts';
import { CELL_PADDING, ROW_HEIGHT, ROW_NUMBER_WIDTH } from './constants.ts';
import { visibleColumnRange, visibleRowRange, type ColumnMetric } from './metrics.ts';
import type { NormalizedRange } from '../selection/selectionModel.ts';
import { fitText } from './textFit.ts';

export interface PaintInput {
  width: number;
  height: number;
  dpr: number;
  scrollLeft: number;
  scrollTop: number;
  rows: readonly (readonly unknown[])[];
  order: readonly number[];
  columns: readonly ColumnMetric[];
  selectedRows: ReadonlySet<number>;
  range: NormalizedRange | null;
  hover: { row: number; col: number } | null;
  /** Trimmed and lower-cased. */
  search: string;
  scrolling: boolean;
  colours: GridColours;
  font: string;
  italicFont: string;
}

/** Centre of the device pixel a CSS coordinate falls on, so 1 px lines stay crisp. */
function crisp(value: number, dpr: number): number {
  return (Math.floor(value * dpr) + 0.5) / dpr;
}

function snap(value: number, dpr: number): number {
  return Math.round(value * dpr) / dpr;
}

export function paintGrid(ctx: CanvasRenderingContext2D, p: PaintInput): void {
  const { dpr, width, height, colours } = p;
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  ctx.clearRect(0, 0, width, height);
  ctx.fillStyle = colours.background;
  ctx.fillRect(0, 0, width, height);
  ctx.textBaseline = 'middle';
  ctx.lineWidth = 1 / dpr;

  const rowsVisible = visibleRowRange(p.scrollTop, height, p.order.length);
  const cols = visibleColumnRange(p.columns, p.scrollLeft, width);
  const range = p.range;
  const singleCell = !!range && range.minRow === range.maxRow && range.minCol === range.maxCol;
  const lineThin = 1 / dpr;

  for (let d = rowsVisible.first; d <= rowsVisible.last; d++) {
    const r = p.order[d]!;
    const row = p.rows[r] ?? [];
    const y = d * ROW_HEIGHT - p.scrollTop;
    const rowSelected = p.selectedRows.has(r);
    ctx.fillStyle = rowSelected ? colours.selected : d % 2 === 1 ? colours.mutedRow : colours.background;
    ctx.fillRect(ROW_NUMBER_WIDTH, y, width - ROW_NUMBER_WIDTH, ROW_HEIGHT);

    const bottom = crisp(y + ROW_HEIGHT - 1, dpr);
    const rowInRange = !!range && r >= range.minRow && r <= range.maxRow;

    for (let c = cols.first; c <= cols.last; c++) {
      const col = p.columns[c]!;
      const x = col.left - p.scrollLeft;
      if (x + col.width <= ROW_NUMBER_WIDTH || x > width) continue;
      const { text, isNull } = canvasCellText(row[col.sourceIndex]);
      const inRange = rowInRange && c >= range!.minCol && c <= range!.maxCol;
      const match = !p.scrolling && p.search !== '' && !isNull && text.toLowerCase().includes(p.search);
      const hovered = !p.scrolling && p.hover !== null && p.hover.row === r && p.hover.col === c;

      ctx.save();
      ctx.beginPath();
      const clipLeft = Math.max(x, ROW_NUMBER_WIDTH);
      ctx.rect(clipLeft, y, x + col.width - clipLeft, ROW_HEIGHT);
      ctx.clip();
      if (!rowSelected) {
        let fill: string | null = null;
        if (inRange) fill = colours.selected;
        else if (match) fill = colours.search;
        else if (hovered) fill = colours.hover;
        if (fill) {
          ctx.fillStyle = fill;
          ctx.fillRect(x, y, col.width, ROW_HEIGHT);
        }
      }
      const room = col.width - 2 * CELL_PADDING;
      if (room > 0 && text) {
        ctx.font = isNull ? p.italicFont : p.font;
        ctx.fillStyle = isNull ? colours.mutedText : colours.text;
        ctx.fillText(fitText(ctx, text, room), snap(x + CELL_PADDING, dpr), y + ROW_HEIGHT / 2);
      }
      ctx.restore();

      ctx.strokeStyle = colours.border;
      ctx.beginPath();
      const right = crisp(x + col.width - 1, dpr);
      ctx.moveTo(right, y);
      ctx.lineTo(right, y + ROW_HEIGHT);
      ctx.stroke();

      if (inRange && !rowSelected && col.width >= 2) {
        const left = crisp(x, dpr);
        const top = crisp(y, dpr);
        ctx.strokeStyle = singleCell ? colours.singleBorder : colours.rangeBorder;
        ctx.beginPath();
        ctx.moveTo(Math.max(left, ROW_NUMBER_WIDTH), top);
        ctx.lineTo(right, top);
        ctx.lineTo(right, bottom);
        ctx.lineTo(Math.max(left, ROW_NUMBER_WIDTH), bottom);
        if (left >= ROW_NUMBER_WIDTH + 0.5) ctx.lineTo(left, top);
        ctx.stroke();
      }
    }

    ctx.strokeStyle = colours.border;
    ctx.beginPath();
    ctx.moveTo(0, bottom);
    ctx.lineTo(width, bottom);
    ctx.stroke();

    ctx.fillStyle = rowSelected ? colours.rowNumberSelected : colours.rowNumber;
    ctx.fillRect(0, y, ROW_NUMBER_WIDTH, ROW_HEIGHT);
    ctx.strokeStyle = colours.border;
    ctx.beginPath();
    ctx.moveTo(crisp(ROW_NUMBER_WIDTH - 1, dpr), y);
    ctx.lineTo(crisp(ROW_NUMBER_WIDTH - 1, dpr), y + ROW_HEIGHT);
    ctx.moveTo(0, bottom);
    ctx.lineTo(ROW_NUMBER_WIDTH, bottom);
    ctx.stroke();
    ctx.font = p.font;
    ctx.fillStyle = colours.mutedText;
    ctx.textAlign = 'right';
    ctx.fillText(String(d + 1), snap(38, dpr), y + ROW_HEIGHT / 2);
    ctx.textAlign = 'left';
  }
  void lineThin;
}
