// Every exact occurrence of the selected text becomes a selection; the one the user started
// from stays the main range.

import { EditorSelection, type EditorState, type SelectionRange, type TransactionSpec } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';

export function selectAllOccurrencesChange(state: EditorState): TransactionSpec | null {
  const main = state.selection.main;
  if (main.empty) return null;
  const needle = state.sliceDoc(main.from, main.to);
  const text = state.doc.toString();
  const ranges: SelectionRange[] = [];
  let mainIndex = 0;
  for (let at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.length)) {
    if (at === main.from) mainIndex = ranges.length;
    ranges.push(EditorSelection.range(at, at + needle.length));
  }
  if (ranges.length === 0) return null;
  return { selection: EditorSelection.create(ranges, mainIndex), userEvent: 'select' };
}

export function selectAllOccurrences(view: EditorView): boolean {
  const spec = selectAllOccurrencesChange(view.state);
  if (!spec) return false;
  view.dispatch(spec);
  return true;
}
