// Key bindings for the commands, from the user's shortcut settings.

import { findNext, findPrevious, searchPanelOpen } from '@codemirror/search';
import { Prec, type Extension } from '@codemirror/state';
import { keymap, type EditorView, type KeyBinding } from '@codemirror/view';
import { getEditorBindings, type ShortcutActionId } from '../../shell/shortcuts/index.ts';
import { formatSql } from './formatSql.ts';
import { closeSearch, openReplace, openSearch } from './searchPanel.ts';
import { selectAllOccurrences } from './selectAllOccurrences.ts';

type Command = (view: EditorView) => boolean;

function bind(id: ShortcutActionId, run: Command): KeyBinding[] {
  return getEditorBindings(id).map((key) => ({ key, run, preventDefault: true }));
}

/** Next/previous open the panel first when it is closed. */
export const searchStep =
  (step: Command): Command =>
  (view) =>
    searchPanelOpen(view.state) ? step(view) : openSearch(view);

export interface CommandKeyOptions {
  /** Formatting and select-all-occurrences: only where the text is SQL the user edits. */
  editing: boolean;
  replace: boolean;
}

/** Escape closes the panel; when it is not open the key goes on. */
export const closeSearchKey: Extension = Prec.high(keymap.of([{ key: 'Escape', run: closeSearch }]));

/** Shortcut commands for the console's key map, by shortcut action. */
export const SHORTCUT_COMMANDS = {
  formatSql,
  selectAllOccurrences,
  find: openSearch,
  replace: openReplace,
  findNext: searchStep(findNext),
  findPrevious: searchStep(findPrevious),
} satisfies Partial<Record<ShortcutActionId, Command>>;

export function commandKeys({ editing, replace }: CommandKeyOptions): Extension {
  const bindings: KeyBinding[] = [
    ...bind('find', openSearch),
    ...bind('replace', replace ? openReplace : openSearch),
    ...bind('findNext', searchStep(findNext)),
    ...bind('findPrevious', searchStep(findPrevious)),
    { key: 'Escape', run: closeSearch },
  ];
  if (editing) bindings.push(...bind('formatSql', formatSql), ...bind('selectAllOccurrences', selectAllOccurrences));
  return Prec.high(keymap.of(bindings));
}
