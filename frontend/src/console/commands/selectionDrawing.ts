// Selections drawn as one rectangle per visual line, trimmed to the text and rounded where a
// corner sticks out, instead of blocks that run to the right edge of the editor.

import { EditorSelection, type Extension } from '@codemirror/state';
import { EditorView, layer, RectangleMarker, type LayerMarker } from '@codemirror/view';

export const EMPTY_LINE_WIDTH = 8;
export const PAST_LINE_END = 3;
export const CORNER_RADIUS = 3;
const ADJACENT = 1.5;
const COVER_SLACK = 1;

export interface Row {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

/** Radii of the top-left, top-right, bottom-right and bottom-left corners. */
export type Radii = [number, number, number, number];

function adjacent(upper: Row, lower: Row): boolean {
  return Math.abs(upper.bottom - lower.top) < ADJACENT;
}

function covers(row: Row, x: number): boolean {
  return row.left - COVER_SLACK <= x && x <= row.right + COVER_SLACK;
}

/** Rounds every corner that no adjacent row covers. Rows are in top-to-bottom order. */
export function roundedCorners(rows: readonly Row[]): Radii[] {
  return rows.map((row, index) => {
    const above = rows.slice(0, index).find((other) => adjacent(other, row) && (covers(other, row.left) || covers(other, row.right)));
    const below = rows.slice(index + 1).find((other) => adjacent(row, other) && (covers(other, row.left) || covers(other, row.right)));
    const corner = (neighbour: Row | undefined, x: number) => (neighbour && covers(neighbour, x) ? 0 : CORNER_RADIUS);
    return [corner(above, row.left), corner(above, row.right), corner(below, row.right), corner(below, row.left)];
  });
}

class TrimmedRect implements LayerMarker {
  constructor(
    readonly row: Row,
    readonly radii: Radii,
  ) {}

  draw(): HTMLElement {
    const dom = document.createElement('div');
    dom.className = 'cm-selectionBackground cm-trimmedSelection';
    this.place(dom);
    return dom;
  }

  update(dom: HTMLElement, previous: LayerMarker): boolean {
    if (!(previous instanceof TrimmedRect)) return false;
    this.place(dom);
    return true;
  }

  eq(other: LayerMarker): boolean {
    if (!(other instanceof TrimmedRect)) return false;
    const a = this.row;
    const b = other.row;
    return a.left === b.left && a.right === b.right && a.top === b.top && a.bottom === b.bottom && this.radii.every((r, i) => r === other.radii[i]);
  }

  private place(dom: HTMLElement) {
    const { left, right, top, bottom } = this.row;
    dom.style.left = `${left}px`;
    dom.style.top = `${top}px`;
    dom.style.width = `${right - left}px`;
    dom.style.height = `${bottom - top}px`;
    dom.style.borderRadius = this.radii.map((r) => `${r}px`).join(' ');
  }
}

function rowsOf(view: EditorView): Row[] {
  const rows: Row[] = [];
  const { doc } = view.state;
  const { from: viewFrom, to: viewTo } = view.viewport;
  for (const range of view.state.selection.ranges) {
    if (range.empty) continue;
    const from = Math.max(range.from, viewFrom);
    const to = Math.min(range.to, viewTo);
    for (let pos = from; pos <= to; ) {
      const line = doc.lineAt(pos);
      const segFrom = Math.max(range.from, line.from);
      const segTo = Math.min(range.to, line.to);
      const pastEnd = range.to > line.to;
      const pieces = segFrom < segTo ? RectangleMarker.forRange(view, '', EditorSelection.range(segFrom, segTo)) : RectangleMarker.forRange(view, '', EditorSelection.cursor(segFrom));
      pieces.forEach((piece, i) => {
        const last = i === pieces.length - 1;
        const width = Math.max(piece.width ?? 0, 0);
        let right = piece.left + width + (last && pastEnd ? PAST_LINE_END : 0);
        if (right - piece.left < EMPTY_LINE_WIDTH && segFrom === segTo) right = piece.left + EMPTY_LINE_WIDTH;
        rows.push({ left: piece.left, right, top: piece.top, bottom: piece.top + piece.height });
      });
      if (line.to >= to) break;
      pos = line.to + 1;
    }
  }
  return rows.sort((a, b) => a.top - b.top || a.left - b.left);
}

const trimmedLayer = layer({
  above: false,
  class: 'cm-selectionLayer',
  markers(view) {
    const rows = rowsOf(view);
    const radii = roundedCorners(rows);
    return rows.map((row, i) => new TrimmedRect(row, radii[i] ?? [0, 0, 0, 0]));
  },
  update: (update) => update.docChanged || update.selectionSet || update.viewportChanged || update.geometryChanged,
});

// The plain selection layer still exists; only its blocks are hidden.
const hidePlainSelection = EditorView.theme({
  '.cm-selectionLayer .cm-selectionBackground:not(.cm-trimmedSelection)': { display: 'none' },
});

export function trimmedSelection(): Extension {
  return [trimmedLayer, hidePlainSelection];
}
