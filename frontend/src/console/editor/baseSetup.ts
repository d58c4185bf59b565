// What every console editor has regardless of settings: gutters, history, brackets, selection
// tools and the MySQL dialect.

import { closeBrackets } from '@codemirror/autocomplete';
import { history } from '@codemirror/commands';
import { MySQL, sql } from '@codemirror/lang-sql';
import { bracketMatching, defaultHighlightStyle, foldGutter, indentOnInput, syntaxHighlighting } from '@codemirror/language';
import { EditorSelection, EditorState, RangeSetBuilder, type Extension } from '@codemirror/state';
import {
  crosshairCursor,
  Decoration,
  drawSelection,
  dropCursor,
  EditorView,
  highlightActiveLineGutter,
  highlightSpecialChars,
  lineNumbers,
  rectangularSelection,
  ViewPlugin,
  type DecorationSet,
  type ViewUpdate,
} from '@codemirror/view';

const activeLine = Decoration.line({ class: 'cm-activeLine' });

function activeLineDecorations(view: EditorView): DecorationSet {
  const builder = new RangeSetBuilder<Decoration>();
  const main = view.state.selection.main;
  if (main.empty) builder.add(view.state.doc.lineAt(main.head).from, view.state.doc.lineAt(main.head).from, activeLine);
  return builder.finish();
}

/** The current line is highlighted only while the main selection is empty. */
const highlightActiveLineWhenEmpty = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = activeLineDecorations(view);
    }
    update(update: ViewUpdate) {
      if (update.docChanged || update.selectionSet) this.decorations = activeLineDecorations(update.view);
    }
  },
  { decorations: (plugin) => plugin.decorations },
);

/** A press on a line number selects that line, without its line break. */
const lineNumbersSelectingLines = lineNumbers({
  domEventHandlers: {
    mousedown(view, line, event) {
      if (!(event instanceof MouseEvent) || event.button !== 0) return false;
      event.preventDefault();
      view.dispatch({ selection: EditorSelection.single(line.from, line.to) });
      view.focus();
      return true;
    },
  },
});

const FOLD_CHEVRON_OPEN = '⌄';
const FOLD_CHEVRON_CLOSED = '›';

export function baseSetup(): Extension {
  return [
    lineNumbersSelectingLines,
    foldGutter({
      markerDOM(open) {
        const span = document.createElement('span');
        span.className = `cm-fold-chevron${open ? ' is-open' : ''}`;
        span.textContent = open ? FOLD_CHEVRON_OPEN : FOLD_CHEVRON_CLOSED;
        return span;
      },
    }),
    highlightActiveLineGutter(),
    highlightSpecialChars(),
    history(),
    drawSelection(),
    dropCursor(),
    EditorState.allowMultipleSelections.of(true),
    indentOnInput(),
    syntaxHighlighting(defaultHighlightStyle, { fallback: true }),
    bracketMatching(),
    closeBrackets(),
    // Alt-drag or the middle button makes a rectangular selection.
    rectangularSelection({ eventFilter: (event) => event.altKey || event.button === 1 }),
    crosshairCursor(),
    highlightActiveLineWhenEmpty,
    // Dragging moves the text; with Ctrl or Meta held it copies.
    EditorView.dragMovesSelection.of((event) => !(event.ctrlKey || event.metaKey)),
    EditorView.contentAttributes.of({ spellcheck: 'false', autocorrect: 'off', autocapitalize: 'off', autocomplete: 'off' }),
    sql({ dialect: MySQL, upperCaseKeywords: false }),
  ];
}
