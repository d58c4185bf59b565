// The statement a run failed on: its range underlined and its line's run marker red, until the
// text changes or another run starts.

import { RangeSet, StateEffect, StateField, type Extension } from '@codemirror/state';
import { Decoration, EditorView, GutterMarker, gutterLineClass, ViewPlugin, type DecorationSet, type ViewUpdate } from '@codemirror/view';
import { consoleKey, useConsoleSessions, type ErrorMark } from '../run/consoleSessions.ts';
import type { EditorExtensionContext } from './extensionSlots.ts';

const setMark = StateEffect.define<ErrorMark | null>();

class ErrorLine extends GutterMarker {
  override elementClass = 'cm-statement-error-line';
}
const errorLine = new ErrorLine();
const underline = Decoration.mark({ class: 'cm-statement-error' });

interface MarkState {
  decorations: DecorationSet;
  lines: RangeSet<GutterMarker>;
}

const empty: MarkState = { decorations: Decoration.none, lines: RangeSet.empty };

const field = StateField.define<MarkState>({
  create: () => empty,
  update(value, transaction) {
    for (const effect of transaction.effects) {
      if (!effect.is(setMark)) continue;
      const mark = effect.value;
      const size = transaction.state.doc.length;
      if (!mark || mark.to > size || mark.from >= mark.to) return empty;
      const line = transaction.state.doc.lineAt(mark.from);
      return { decorations: Decoration.set([underline.range(mark.from, mark.to)]), lines: RangeSet.of([errorLine.range(line.from)]) };
    }
    // An edit makes the mark stale.
    return transaction.docChanged ? empty : value;
  },
  provide: (f) => [EditorView.decorations.from(f, (state) => state.decorations), gutterLineClass.from(f, (state) => state.lines)],
});

export function statementErrorMark(context: EditorExtensionContext): Extension {
  const follow = ViewPlugin.fromClass(
    class {
      private shown: ErrorMark | undefined;
      private shownTab = '';
      private readonly unsubscribe: () => void;
      constructor(private readonly view: EditorView) {
        this.unsubscribe = useConsoleSessions.subscribe(() => this.sync());
        queueMicrotask(() => this.sync());
      }
      update(update: ViewUpdate) {
        if (context.activeTabId() !== this.shownTab) {
          queueMicrotask(() => this.sync());
        } else if (update.docChanged && this.shown) {
          // The text moved on: the mark is stale for this tab.
          const key = consoleKey(context.projectId, this.shownTab);
          queueMicrotask(() => useConsoleSessions.getState().setErrorMark(key, null));
        }
      }
      sync() {
        const tabId = context.activeTabId();
        const mark = useConsoleSessions.getState().errorMarks[consoleKey(context.projectId, tabId)];
        if (mark === this.shown && tabId === this.shownTab) return;
        this.shown = mark;
        this.shownTab = tabId;
        this.view.dispatch({ effects: setMark.of(mark ?? null) });
      }
      destroy() {
        this.unsubscribe();
      }
    },
  );
  return [
    field,
    follow,
    EditorView.baseTheme({
      '.cm-statement-error': { textDecoration: 'underline wavy #e5484d', textDecorationSkipInk: 'none', textUnderlineOffset: '3px' },
      '.cm-statement-error-line .cm-run-statement-marker': { color: '#e5484d' },
      '.cm-gutterElement.cm-statement-error-line': { color: '#e5484d' },
    }),
  ];
}
