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
  ctx.fillStyle = colours.background;
  ctx.fillRect(0, 0, width, height);
  ctx.textBaseline = 'middle';
  ctx.textAlign = 'left';
  ctx.lineWidth = 1 / dpr;

  const rowsVisible = visibleRowRange(p.scrollTop, height, p.order.length);
  const cols = visibleColumnRange(p.columns, p.scrollLeft, width);
  const range = p.range;
  const singleCell = !!range && range.minRow === range.maxRow && range.minCol === range.maxCol;
  // Grid lines and range outlines are collected and stroked once per colour: far fewer draw calls.
  const lines = new Path2D();
  const outlines = new Path2D();
  let font = '';
  const setFont = (next: string) => {
    if (font !== next) ctx.font = font = next;
  };

  for (let d = rowsVisible.first; d <= rowsVisible.last; d++) {
    const r = p.order[d]!;
    const row = p.rows[r] ?? [];
    const y = d * ROW_HEIGHT - p.scrollTop;
    const rowSelected = p.selectedRows.has(r);
    const rowFill = rowSelected ? colours.selected : d % 2 === 1 ? colours.mutedRow : colours.background;
    if (rowFill !== colours.background) {
      ctx.fillStyle = rowFill;
      ctx.fillRect(ROW_NUMBER_WIDTH, y, width - ROW_NUMBER_WIDTH, ROW_HEIGHT);
    }
    const bottom = crisp(y + ROW_HEIGHT - 1, dpr);
    lines.moveTo(0, bottom);
    lines.lineTo(width, bottom);
    const rowInRange = !!range && r >= range.minRow && r <= range.maxRow;

    for (let c = cols.first; c <= cols.last; c++) {
      const col = p.columns[c]!;
      const x = col.left - p.scrollLeft;
      if (x + col.width <= ROW_NUMBER_WIDTH || x > width) continue;
      const { text, isNull } = canvasCellText(row[col.sourceIndex]);
      const inRange = rowInRange && c >= range!.minCol && c <= range!.maxCol;
      const match = !p.scrolling && p.search !== '' && !isNull && text.toLowerCase().includes(p.search);
      const hovered = !p.scrolling && p.hover !== null && p.hover.row === r && p.hover.col === c;
      const visibleLeft = Math.max(x, ROW_NUMBER_WIDTH);
      if (!rowSelected) {
        let fill: string | null = null;
        if (inRange) fill = colours.selected;
        else if (match) fill = colours.search;
        else if (hovered) fill = colours.hover;
        if (fill) {
          ctx.fillStyle = fill;
          ctx.fillRect(visibleLeft, y, x + col.width - visibleLeft, ROW_HEIGHT);
        }
      }
      const room = col.width - 2 * CELL_PADDING;
      if (room > 0 && text) {
        setFont(isNull ? p.italicFont : p.font);
        ctx.fillStyle = isNull ? colours.mutedText : colours.text;
        const fitted = fitText(ctx, text, room);
        // The fitted text stays inside the cell; only a column partly behind the numbers needs a clip.
        if (x < ROW_NUMBER_WIDTH) {
          ctx.save();
          ctx.beginPath();
          ctx.rect(ROW_NUMBER_WIDTH, y, x + col.width - ROW_NUMBER_WIDTH, ROW_HEIGHT);
          ctx.clip();
          ctx.fillText(fitted, snap(x + CELL_PADDING, dpr), y + ROW_HEIGHT / 2);
          ctx.restore();
        } else {
          ctx.fillText(fitted, snap(x + CELL_PADDING, dpr), y + ROW_HEIGHT / 2);
        }
      }
      const right = crisp(x + col.width - 1, dpr);
      lines.moveTo(right, y);
      lines.lineTo(right, y + ROW_HEIGHT);

      if (inRange && !rowSelected && col.width >= 2) {
        const left = crisp(x, dpr);
        const top = crisp(y, dpr);
        const start = Math.max(left, ROW_NUMBER_WIDTH);
        outlines.moveTo(start, top);
        outlines.lineTo(right, top);
        outlines.lineTo(right, bottom);
        outlines.lineTo(start, bottom);
        if (left >= ROW_NUMBER_WIDTH + 0.5) outlines.lineTo(left, top);
      }
    }
  }

  ctx.strokeStyle = colours.border;
  ctx.stroke(lines);
  if (range) {
    ctx.strokeStyle = singleCell ? colours.singleBorder : colours.rangeBorder;
    ctx.stroke(outlines);
  }

  // The row-number column is painted last so that cells scrolled under it stay hidden.
  const numberLines = new Path2D();
  const divider = crisp(ROW_NUMBER_WIDTH - 1, dpr);
  setFont(p.font);
  ctx.textAlign = 'right';
  for (let d = rowsVisible.first; d <= rowsVisible.last; d++) {
    const r = p.order[d]!;
    const y = d * ROW_HEIGHT - p.scrollTop;
    ctx.fillStyle = p.selectedRows.has(r) ? colours.rowNumberSelected : colours.rowNumber;
    ctx.fillRect(0, y, ROW_NUMBER_WIDTH, ROW_HEIGHT);
    ctx.fillStyle = colours.mutedText;
    ctx.fillText(String(d + 1), snap(38, dpr), y + ROW_HEIGHT / 2);
    const bottom = crisp(y + ROW_HEIGHT - 1, dpr);
    numberLines.moveTo(0, bottom);
    numberLines.lineTo(ROW_NUMBER_WIDTH, bottom);
  }
  numberLines.moveTo(divider, 0);
  numberLines.lineTo(divider, Math.min(height, p.order.length * ROW_HEIGHT - p.scrollTop));
  ctx.strokeStyle = colours.border;
  ctx.stroke(numberLines);
  ctx.textAlign = 'left';
}
