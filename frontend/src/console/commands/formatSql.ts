// Formatting of the console text: the selection in place (and left selected), else the whole
// document. The pretty-printer is loaded the first time someone formats.

import { EditorSelection, type EditorState, type TransactionSpec } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';

export type SqlFormatter = (text: string) => string;

// Case is never touched: people write keywords and names the way their team does.
export const FORMAT_OPTIONS = {
  tabWidth: 2,
  useTabs: false,
  keywordCase: 'preserve',
  identifierCase: 'preserve',
  dataTypeCase: 'preserve',
  functionCase: 'preserve',
  indentStyle: 'standard',
  logicalOperatorNewline: 'before',
  expressionWidth: 50,
  linesBetweenQueries: 1,
  denseOperators: false,
  newlineBeforeSemicolon: false,
} as const;

let formatterPromise: Promise<SqlFormatter> | null = null;

export function loadSqlFormatter(): Promise<SqlFormatter> {
  formatterPromise ??= import('sql-formatter').then(({ formatDialect, mysql }) => {
    return (text: string) => formatDialect(text, { dialect: mysql, ...FORMAT_OPTIONS });
  });
  return formatterPromise;
}

function tryFormat(format: SqlFormatter, text: string): string | null {
  try {
    return format(text);
  } catch {
    // Text the formatter cannot read stays as the user wrote it.
    return null;
  }
}

/** The change that formats `state`, or null when there is nothing to do. */
export function formatChange(state: EditorState, format: SqlFormatter): TransactionSpec | null {
  const main = state.selection.main;
  if (main.empty) {
    const text = state.doc.toString();
    if (text.trim() === '') return null;
    const formatted = tryFormat(format, text);
    if (formatted === null || formatted === text) return null;
    return {
      changes: { from: 0, to: text.length, insert: formatted },
      selection: EditorSelection.cursor(Math.min(main.head, formatted.length)),
      userEvent: 'input.format',
      scrollIntoView: true,
    };
  }
  const selected = state.sliceDoc(main.from, main.to);
  if (selected.trim() === '') return null;
  const formatted = tryFormat(format, selected);
  if (formatted === null) return null;
  return {
    changes: { from: main.from, to: main.to, insert: formatted },
    selection: EditorSelection.range(main.from, main.from + formatted.length),
    userEvent: 'input.format',
    scrollIntoView: true,
  };
}

/** Editor command: formats against the text as it is once the formatter is ready. */
export function formatSql(view: EditorView): boolean {
  void loadSqlFormatter()
    .then((format) => {
      const spec = formatChange(view.state, format);
      if (spec) view.dispatch(spec);
    })
    .catch((error: unknown) => console.error('Failed to load the SQL formatter', error));
  return true;
}
