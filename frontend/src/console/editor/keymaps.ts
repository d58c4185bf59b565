// CodeMirror keymaps from the key binding plan: each level at its precedence, the component's
// standard bindings lowest.

import { closeBracketsKeymap } from '@codemirror/autocomplete';
import { copyLineDown, defaultKeymap, deleteLine, historyKeymap, indentWithTab, selectAll, toggleComment } from '@codemirror/commands';
import { foldKeymap } from '@codemirror/language';
import { findNext, findPrevious, openSearchPanel, selectNextOccurrence, selectSelectionMatches } from '@codemirror/search';
import { Prec, type Extension } from '@codemirror/state';
import { keymap, type Command, type KeyBinding } from '@codemirror/view';
import type { ShortcutActionId } from '../../shell/shortcuts/index.ts';
import { providedEditorCommand } from './commandSlots.ts';
import { keyBindingPlan, type BindingLevel, type EditorMode } from './keyBindingPlan.ts';

const STANDARD_COMMANDS: Partial<Record<ShortcutActionId, Command>> = {
  copyLine: copyLineDown,
  deleteLine,
  toggleLineComment: toggleComment,
  addNextOccurrence: selectNextOccurrence,
  selectAllOccurrences: selectSelectionMatches,
  find: openSearchPanel,
  replace: openSearchPanel,
  findNext,
  findPrevious,
  selectAll,
};

/** The commands only the editor itself knows (running and saving its tab). */
export type OwnCommands = Partial<Record<ShortcutActionId, Command>>;

function commandFor(actionId: ShortcutActionId, own: OwnCommands): Command | undefined {
  return own[actionId] ?? providedEditorCommand(actionId) ?? STANDARD_COMMANDS[actionId];
}

function levelKeymap(level: { bindings: { actionId: ShortcutActionId; key: string }[] }, own: OwnCommands): KeyBinding[] {
  const bindings: KeyBinding[] = [];
  for (const { actionId, key } of level.bindings) {
    const run = commandFor(actionId, own);
    // Running reports "not handled" when there is nothing to run, so the key goes on.
    if (run) bindings.push({ key, run, preventDefault: actionId !== 'executeSql' });
  }
  return bindings;
}

export interface ConsoleKeymaps {
  /** Search keys and running: above everything, completion included. */
  high: Extension;
  /** Line editing, formatting and saving: to be placed after the extension slots. */
  editing: Extension;
  /** The component's own bindings; Tab indents. */
  standard: Extension;
}

export function buildKeymaps(shortcuts: Partial<Record<ShortcutActionId, string>>, mode: EditorMode, own: OwnCommands): ConsoleKeymaps {
  const plan = new Map<BindingLevel, KeyBinding[]>(keyBindingPlan(shortcuts, mode).map((level) => [level.level, levelKeymap(level, own)]));
  return {
    high: [Prec.highest(keymap.of(plan.get('search') ?? [])), Prec.high(keymap.of(plan.get('run') ?? []))],
    editing: keymap.of(plan.get('editing') ?? []),
    standard: Prec.low(keymap.of([...closeBracketsKeymap, ...defaultKeymap, ...historyKeymap, ...foldKeymap, indentWithTab])),
  };
}
