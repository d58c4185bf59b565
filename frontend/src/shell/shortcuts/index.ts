// Shortcut services for the rest of the UI, bound to the current platform and the settings.

import { useSettingsStore } from '../settings/settingsStore.ts';
import type { ShortcutActionId } from './actions.ts';
import {
  currentPlatformIsMac,
  displayShortcut,
  eventMatchesShortcut,
  findShortcutConflict,
  recordShortcut,
  shortcutTextOf,
  toEditorBindings,
  type KeyEventLike,
} from './shortcutText.ts';

export { SHORTCUT_ACTIONS, isShortcutActionId, shortcutAction, type ShortcutAction, type ShortcutActionId, type ShortcutScope } from './actions.ts';
export { parseShortcut, toEditorBindings, type KeyEventLike } from './shortcutText.ts';

const isMac = currentPlatformIsMac();

export function matchesShortcut(event: KeyEventLike, text: string): boolean {
  return eventMatchesShortcut(event, text, isMac);
}

export function formatShortcutForDisplay(text: string): string {
  return displayShortcut(text, isMac);
}

/** The chord text for a key press, or null when the press cannot be a shortcut. */
export function recordShortcutFromEvent(event: KeyEventLike): string | null {
  return recordShortcut(event, isMac);
}

/** The text in force for an action right now (outside React). */
export function getShortcut(actionId: ShortcutActionId): string {
  return shortcutTextOf(actionId, useSettingsStore.getState().shortcuts);
}

export function getEditorBindings(actionId: ShortcutActionId): string[] {
  return toEditorBindings(getShortcut(actionId));
}

/** The other action that already uses `text` in an overlapping scope, if any. */
export function findConflict(actionId: ShortcutActionId, text: string): ShortcutActionId | null {
  return findShortcutConflict(actionId, text, useSettingsStore.getState().shortcuts);
}

/** The action's shortcut text; re-renders when it changes. */
export function useShortcut(actionId: ShortcutActionId): string {
  return useSettingsStore((state) => shortcutTextOf(actionId, state.shortcuts));
}
