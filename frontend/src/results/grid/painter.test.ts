import { describe, expect, it } from 'vitest';
import type { GridColours } from './colours.ts';
import { displayColumns } from './columns.ts';
import { buildMetrics } from './metrics.ts';
import { paintGrid, type PaintInput } from './painter.ts';

// Records what reaches the canvas; measureText treats every character as 8 px wide.
class RecordedPath {
  moveTo() {}
  lineTo() {}
}
Object.assign(globalThis, { Path2D: globalThis.Path2D ?? RecordedPath });

function recorder() {
  const texts: { text: string; x: number; y: number }[] = [];
  const fills: { style: string; x: number; y: number; w: number }[] = [];
  const ctx = {
    font: '',
    fillStyle: '',
    strokeStyle: '',
    lineWidth: 1,
    textAlign: 'left',
    textBaseline: 'alphabetic',
    setTransform() {},
    clearRect() {},
    fillRect(x: number, y: number, w: number) {
      fills.push({ style: String(ctx.fillStyle), x, y, w });
    },
    fillText(text: string, x: number, y: number) {
      texts.push({ text, x, y });
    },
    measureText: (text: string) => ({ width: text.length * 8 }),
    save() {},
    restore() {},
    beginPath() {},
    rect() {},
    clip() {},
    moveTo() {},
    lineTo() {},
    stroke() {},
  };
  return { ctx: ctx as unknown as CanvasRenderingContext2D, texts, fills };
}

const colours = Object.fromEntries(
  ['background', 'mutedRow', 'text', 'mutedText', 'border', 'selected', 'rangeBorder', 'singleBorder', 'search', 'hover', 'rowNumber', 'rowNumberSelected'].map((k) => [k, k]),
) as unknown as GridColours;

function input(extra: Partial<PaintInput>): PaintInput {
  const columns = displayColumns(['a', 'b'], []);
  const metrics = buildMetrics(columns, { [columns[0]!.key]: 200, [columns[1]!.key]: 200 }, new Set(), 0, 'content');
  const rows = Array.from({ length: 10_000 }, (_, i) => [`r${i}`, i === 3 ? 'line one\nline two' : 'x']);
  return {
    width: 600,
    height: 260,
    dpr: 2,
    scrollLeft: 0,
    scrollTop: 0,
    rows,
    order: rows.map((_, i) => i),
    columns: metrics.columns,
    selectedRows: new Set(),
    range: null,
    hover: null,
    search: '',
    scrolling: false,
    colours,
    font: '13px mono',
    italicFont: 'italic 13px mono',
    ...extra,
  };
}

describe('canvas painter', () => {
  it('draws only the rows around the viewport, with their display numbers', () => {
    const { ctx, texts } = recorder();
    paintGrid(ctx, input({ scrollTop: 26 * 5000 }));
    const numbers = texts.filter((t) => t.x === 38).map((t) => Number(t.text));
    expect(Math.min(...numbers)).toBe(4999);
    expect(Math.max(...numbers)).toBe(5011);
    expect(texts.some((t) => t.text === 'r4998')).toBe(true);
    expect(texts.some((t) => t.text === 'r100')).toBe(false);
  });

  it('shows only the first line of a multi-line cell', () => {
    const { ctx, texts } = recorder();
    paintGrid(ctx, input({}));
    expect(texts.map((t) => t.text)).toContain('line one');
    expect(texts.some((t) => t.text.includes('line two'))).toBe(false);
  });

  it('fills selected rows, cells in range and search matches; no highlights while scrolling', () => {
    const painted = (extra: Partial<PaintInput>) => {
      const { ctx, fills } = recorder();
      paintGrid(ctx, input(extra));
      return fills.map((f) => f.style);
    };
    expect(painted({ selectedRows: new Set([1]) })).toContain('selected');
    expect(painted({ range: { minRow: 2, maxRow: 2, minCol: 1, maxCol: 1 } })).toContain('selected');
    expect(painted({ search: 'r2' })).toContain('search');
    expect(painted({ search: 'r2', scrolling: true })).not.toContain('search');
    expect(painted({ hover: { row: 0, col: 0 } })).toContain('hover');
  });

  it('shortens a text wider than its cell with "..."', () => {
    const { ctx, texts } = recorder();
    const rows = [['y'.repeat(100), '']];
    paintGrid(ctx, input({ rows, order: [0] }));
    const drawn = texts.find((t) => t.text.startsWith('y'))!.text;
    // 200 px cell minus 12 px padding each side leaves 176 px = 22 characters of 8 px
    expect(drawn).toBe('y'.repeat(19) + '...');
  });
});
