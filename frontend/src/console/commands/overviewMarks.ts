// Marks beside the scroll bar for every line that holds the selected text, so the user sees
// where else a name is used without scrolling.

import type { EditorState, Extension } from '@codemirror/state';
import { EditorView, ViewPlugin, type ViewUpdate } from '@codemirror/view';

export const OVERVIEW_MAX_MARKS = 1200;
export const OVERVIEW_MIN_LENGTH = 2;
export const OVERVIEW_MAX_LENGTH = 200;

export interface OverviewMark {
  line: number;
  /** 0 at the top of the strip, 1 at the bottom. */
  ratio: number;
  /** The line of the selected occurrence. */
  current: boolean;
}

export function overviewMarks(state: EditorState): OverviewMark[] {
  const main = state.selection.main;
  const needle = state.sliceDoc(main.from, main.to);
  if (needle.length < OVERVIEW_MIN_LENGTH || needle.length > OVERVIEW_MAX_LENGTH) return [];
  if (needle.trim() === '' || /[\r\n]/.test(needle)) return [];
  const text = state.doc.toString();
  const lines = state.doc.lines;
  const currentLine = state.doc.lineAt(main.from).number;
  const marks: OverviewMark[] = [];
  let lastLine = 0;
  for (let at = text.indexOf(needle); at >= 0 && marks.length < OVERVIEW_MAX_MARKS; at = text.indexOf(needle, at + needle.length)) {
    const line = state.doc.lineAt(at);
    if (line.number !== lastLine) {
      lastLine = line.number;
      marks.push({ line: line.number, ratio: lines > 1 ? (line.number - 1) / (lines - 1) : 0, current: line.number === currentLine });
    }
    // The rest of this line cannot add another mark.
    at = Math.max(at, line.to - needle.length);
  }
  return marks;
}

class OverviewStrip {
  private readonly dom: HTMLElement;

  constructor(private readonly view: EditorView) {
    this.dom = document.createElement('div');
    this.dom.className = 'editor-overview-strip';
    this.dom.setAttribute('aria-hidden', 'true');
    view.dom.appendChild(this.dom);
    this.draw();
  }

  update(update: ViewUpdate) {
    if (update.selectionSet || update.docChanged) this.draw();
  }

  destroy() {
    this.dom.remove();
  }

  private draw() {
    const marks = overviewMarks(this.view.state);
    this.dom.replaceChildren(
      ...marks.map((mark) => {
        const node = document.createElement('div');
        node.className = mark.current ? 'editor-overview-mark current' : 'editor-overview-mark';
        node.style.top = `calc(${(mark.ratio * 100).toFixed(4)}% - ${(mark.ratio * 3).toFixed(2)}px)`;
        return node;
      }),
    );
  }
}

export function overviewStrip(): Extension {
  return ViewPlugin.fromClass(OverviewStrip);
}

