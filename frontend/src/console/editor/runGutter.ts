// The run-statement gutter: a play button on each line where a statement begins.

import { RangeSet, type Text } from '@codemirror/state';
import { EditorView, gutter, GutterMarker } from '@codemirror/view';
import { runMarkers, type RunMarker } from './runMarkers.ts';

// Computed once per document version; the gutter asks on every update.
const memo = new WeakMap<Text, { markers: RunMarker[]; set: RangeSet<GutterMarker> }>();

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
    const markers = runMarkers(doc.toString());
    entry = { markers, set: RangeSet.of(markers.map((m) => marker.range(m.lineFrom))) };
    memo.set(doc, entry);
  }
  return entry;
}

export interface RunGutterOptions {
  label: string;
  run(sql: string): void;
}

export function runStatementGutter(options: RunGutterOptions) {
  const marker = new PlayMarker(options.label);
  return [
    gutter({
      class: 'cm-run-statement-gutter',
      markers: (view) => markersOf(view.state.doc, marker).set,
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
