// One key press while a shortcut is being recorded: what the dialog does with it.

import { SHORTCUT_ACTIONS, type ShortcutAction, type ShortcutActionId } from '../shell/shortcuts/actions.ts';
import { findShortcutConflict, recordShortcut, type KeyEventLike } from '../shell/shortcuts/shortcutText.ts';
import type { ShortcutMap } from '../shell/settings/settingsRecord.ts';

export type CaptureOutcome =
  | { kind: 'cancel' }
  | { kind: 'ignore' }
  | { kind: 'conflict'; with: ShortcutActionId }
  | { kind: 'assign'; text: string };

export function captureKey(event: KeyEventLike, actionId: ShortcutActionId, shortcuts: Partial<ShortcutMap>, isMac: boolean): CaptureOutcome {
  if (event.key === 'Escape') return { kind: 'cancel' };
  const text = recordShortcut(event, isMac);
  if (text === null) return { kind: 'ignore' };
  const conflict = findShortcutConflict(actionId, text, shortcuts);
  return conflict ? { kind: 'conflict', with: conflict } : { kind: 'assign', text };
}

/** The actions the dialog lists, in its order; the clipboard and select-all ones keep their defaults. */
const LISTED_IDS: readonly ShortcutActionId[] = [
  'executeSql',
  'commitTransaction',
  'rollbackTransaction',
  'saveSql',
  'formatSql',
  'copyLine',
  'deleteLine',
  'toggleLineComment',
  'addNextOccurrence',
  'selectAllOccurrences',
  'find',
  'replace',
  'findNext',
  'findPrevious',
  'searchDatabase',
  'jumpToColumn',
  'viewRowDetails',
  'newConsole',
  'closeTab',
];
export const LISTED_SHORTCUT_ACTIONS = LISTED_IDS.map((id) => SHORTCUT_ACTIONS.find((action) => action.id === id)).filter(
  (action): action is ShortcutAction => action !== undefined,
);
