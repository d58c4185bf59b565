// Which shortcut actions an editor binds, at which precedence, with which keys. Pure, so the
// CodeMirror keymaps are built from one tested plan.

import { SHORTCUT_ACTIONS, toEditorBindings, type ShortcutActionId } from '../../shell/shortcuts/index.ts';

export type EditorMode = 'sql-main' | 'snippet-editor';

/** Highest first: search keys, then running, then line editing and saving. Completion keys sit
 * between running and line editing (they come from the extension slots). */
export type BindingLevel = 'search' | 'run' | 'editing';

export interface PlannedBinding {
  actionId: ShortcutActionId;
  key: string;
}

export interface LevelPlan {
  level: BindingLevel;
  bindings: PlannedBinding[];
}

const LINE_EDITING: ShortcutActionId[] = ['copyLine', 'deleteLine', 'toggleLineComment', 'addNextOccurrence', 'selectAllOccurrences'];

const LEVELS: Record<EditorMode, Record<BindingLevel, ShortcutActionId[]>> = {
  'sql-main': {
    search: ['find', 'replace', 'findNext', 'findPrevious'],
    run: ['executeSql'],
    editing: [...LINE_EDITING, 'formatSql', 'saveSql', 'selectAll', 'commitTransaction', 'rollbackTransaction'],
  },
  // The snippet body editor: line editing and find next/previous; saving is swallowed.
  'snippet-editor': {
    search: ['findNext', 'findPrevious'],
    run: [],
    editing: [...LINE_EDITING, 'saveSql', 'selectAll'],
  },
};

const DEFAULTS = new Map<string, string>(SHORTCUT_ACTIONS.map((action) => [action.id, action.defaultShortcut]));

/** The text in force: the user's entry when the record has one (empty means unassigned), else the default. */
export function shortcutTextFor(actionId: ShortcutActionId, shortcuts: Partial<Record<ShortcutActionId, string>>): string {
  const stored = shortcuts[actionId];
  return typeof stored === 'string' ? stored : (DEFAULTS.get(actionId) ?? '');
}

export function keyBindingPlan(shortcuts: Partial<Record<ShortcutActionId, string>>, mode: EditorMode): LevelPlan[] {
  const levels: BindingLevel[] = ['search', 'run', 'editing'];
  return levels.map((level) => ({
    level,
    bindings: LEVELS[mode][level].flatMap((actionId) => toEditorBindings(shortcutTextFor(actionId, shortcuts)).map((key) => ({ actionId, key }))),
  }));
}
