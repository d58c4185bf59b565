// Paint cost per frame while scrolling, measured in the browser on a real result (dev only).
// Canvas: one full repaint of the viewport per scroll step (what a scroll frame does).
// Table rendering: one synchronous React commit of the row window plus the layout it causes.

import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import type { QueryResult } from '../../src/bridge/records.ts';
import { readGridColours } from '../../src/results/grid/colours.ts';
import { displayColumns } from '../../src/results/grid/columns.ts';
import { DomBody } from '../../src/results/grid/DomBody.tsx';
import { buildMetrics } from '../../src/results/grid/metrics.ts';
import { paintGrid } from '../../src/results/grid/painter.ts';
import { estimateColumnWidth } from '../../src/results/grid/widthEstimate.ts';

export interface FrameStats {
  frames: number;
  p50: number;
  p95: number;
  max: number;
}

function stats(samples: number[]): FrameStats {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (p: number) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))]!;
  return { frames: samples.length, p50: at(0.5), p95: at(0.95), max: sorted[sorted.length - 1]! };
}

function layout(result: QueryResult, width: number) {
  const columns = displayColumns(result.columns, []);
  const widths = Object.fromEntries(columns.map((c) => [c.key, estimateColumnWidth(c.name, result.rows, c.sourceIndex, 'standard')]));
  return buildMetrics(columns, widths, new Set(), width, 'fill');
}

/** Scroll positions of a steady scroll down with a sideways drift. */
function positions(frames: number, rows: number, totalWidth: number, width: number, height: number) {
  const maxTop = rows * 26 - height;
  const maxLeft = Math.max(0, totalWidth - width);
  return Array.from({ length: frames }, (_, i) => ({ top: Math.round((i / frames) * maxTop), left: Math.round(((i * 7) % frames) / frames * maxLeft) }));
}

function host(width: number, height: number): HTMLElement {
  const element = document.createElement('div');
  element.className = 'data-grid';
  element.style.cssText = `position:fixed;left:0;top:0;width:${width}px;height:${height}px;overflow:hidden`;
  document.body.appendChild(element);
  return element;
}

export function benchCanvas(result: QueryResult, frames: number, width = 1280, height = 720): FrameStats {
  const element = host(width, height);
  const canvas = document.createElement('canvas');
  canvas.className = 'data-grid-canvas';
  element.appendChild(canvas);
  const dpr = window.devicePixelRatio || 1;
  canvas.width = width * dpr;
  canvas.height = height * dpr;
  const ctx = canvas.getContext('2d')!;
  const metrics = layout(result, width);
  const colours = readGridColours(canvas);
  const style = getComputedStyle(canvas);
  const font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
  const order = result.rows.map((_, i) => i);
  const samples: number[] = [];
  for (const { top, left } of positions(frames, result.rows.length, metrics.totalWidth, width, height)) {
    const start = performance.now();
    paintGrid(ctx, {
      width, height, dpr, scrollLeft: left, scrollTop: top, rows: result.rows, order, columns: metrics.columns,
      selectedRows: new Set([5, 6]), range: { minRow: 10, maxRow: 40, minCol: 1, maxCol: 3 }, hover: null,
      search: '', scrolling: true, colours, font, italicFont: `italic ${font}`,
    });
    // Reading one pixel makes the browser finish the drawing inside the measured time.
    ctx.getImageData(0, 0, 1, 1);
    samples.push(performance.now() - start);
  }
  element.remove();
  return stats(samples);
}

export function benchTable(result: QueryResult, frames: number, width = 1280, height = 720): FrameStats {
  const element = host(width, height);
  const root = createRoot(element);
  const metrics = layout(result, width);
  const order = result.rows.map((_, i) => i);
  const samples: number[] = [];
  for (const { top } of positions(frames, result.rows.length, metrics.totalWidth, width, height)) {
    const start = performance.now();
    flushSync(() =>
      root.render(
        <DomBody rows={result.rows} order={order} columns={metrics.columns} totalWidth={metrics.totalWidth} scrollTop={top} viewportHeight={height} selectedRows={new Set()} range={null} search="" />,
      ),
    );
    void element.offsetHeight;
    samples.push(performance.now() - start);
  }
  root.unmount();
  element.remove();
  return stats(samples);
}
