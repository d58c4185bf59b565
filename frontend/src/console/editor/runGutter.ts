// The run-statement gutter: a play button on each line where a statement begins.

import { RangeSet, StateEffect, StateField, type Text } from '@codemirror/state';
import { EditorView, gutter, GutterMarker, ViewPlugin, type ViewUpdate } from '@codemirror/view';
import { runMarkers, type RunMarker } from './runMarkers.ts';

// Computed once per document version; the gutter asks on every update.
const memo = new WeakMap<Text, { markers: RunMarker[]; set: RangeSet<GutterMarker> }>();

/** User-timing entry of each recomputation, read by the benchmarks. */
export const RUN_MARKERS_MEASURE = 'pellory:run-markers';

const SVG = 'http://www.w3.org/2000/svg';

class PlayMarker extends GutterMarker {
  constructor(private readonly label: string) {
    super();
  }

  override eq(other: GutterMarker): boolean {
    return other instanceof PlayMarker && other.label === this.label;
  }

  override toDOM(): Node {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'cm-run-statement-marker cm-run-statement-marker--active';
    button.title = this.label;
    button.setAttribute('aria-label', this.label);
    button.tabIndex = -1;
    const svg = document.createElementNS(SVG, 'svg');
    svg.setAttribute('width', '14');
    svg.setAttribute('height', '14');
    svg.setAttribute('viewBox', '0 0 14 14');
    svg.setAttribute('aria-hidden', 'true');
    const path = document.createElementNS(SVG, 'path');
    path.setAttribute('d', 'M4 2.5v9l7.5-4.5z');
    path.setAttribute('fill', 'currentColor');
    svg.appendChild(path);
    button.appendChild(svg);
    return button;
  }
}

function markersOf(doc: Text, marker: PlayMarker) {
  let entry = memo.get(doc);
  if (!entry) {
    const started = performance.now();
    const markers = runMarkers(doc.toString());
    performance.measure(RUN_MARKERS_MEASURE, { start: started });
    entry = { markers, set: RangeSet.of(markers.map((m) => marker.range(m.lineFrom))) };
    memo.set(doc, entry);
  }
  return entry;
}

// Splitting a long script takes longer than a frame, so while the user types the markers move
// with the text and are recomputed once typing pauses.
const RECOMPUTE_AFTER_MS = 150;

export interface RunGutterOptions {
  label: string;
  run(sql: string): void;
}

export function runStatementGutter(options: RunGutterOptions) {
  const marker = new PlayMarker(options.label);
  const recomputed = StateEffect.define<RangeSet<GutterMarker>>();
  const field = StateField.define<RangeSet<GutterMarker>>({
    create: (state) => markersOf(state.doc, marker).set,
    update(value, transaction) {
      for (const effect of transaction.effects) if (effect.is(recomputed)) return effect.value;
      return transaction.docChanged ? value.map(transaction.changes) : value;
    },
  });
  const scheduler = ViewPlugin.fromClass(
    class {
      private timer: ReturnType<typeof setTimeout> | null = null;
      constructor(private readonly view: EditorView) {}
      update(update: ViewUpdate) {
        if (!update.docChanged) return;
        if (this.timer !== null) clearTimeout(this.timer);
        this.timer = setTimeout(() => {
          this.timer = null;
          this.view.dispatch({ effects: recomputed.of(markersOf(this.view.state.doc, marker).set) });
        }, RECOMPUTE_AFTER_MS);
      }
      destroy() {
        if (this.timer !== null) clearTimeout(this.timer);
      }
    },
  );
  return [
    field,
    scheduler,
    gutter({
      class: 'cm-run-statement-gutter',
      markers: (view) => view.state.field(field),
      domEventHandlers: {
        mousedown(view, line, event) {
          if (!(event instanceof MouseEvent) || event.button !== 0) return false;
          if (!(event.target instanceof Element) || !event.target.closest('.cm-run-statement-marker')) return false;
          const found = markersOf(view.state.doc, marker).markers.find((m) => m.lineFrom === line.from);
          if (!found) return false;
          event.preventDefault();
          if (found.sql.trim()) options.run(found.sql);
          view.focus();
          return true;
        },
      },
    }),
    EditorView.baseTheme({
      '.cm-run-statement-gutter': { minWidth: '34px' },
      '.cm-run-statement-gutter .cm-gutterElement': { display: 'flex', alignItems: 'center', justifyContent: 'center' },
    }),
  ];
}
