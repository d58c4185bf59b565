// What the workspace reads from the user's settings: shortcuts and the appearance.

import { formatShortcutForDisplay, getShortcut, matchesShortcut, useShortcut, type KeyEventLike, type ShortcutActionId } from '../shortcuts/index.ts';
import { currentPlatformIsMac } from '../shortcuts/shortcutText.ts';

export { useResolvedAppearance as useAppearance } from '../theme/index.ts';

export const isMac = currentPlatformIsMac();

export const formatShortcut = formatShortcutForDisplay;

/** The shortcut in force for an action, shown the way this platform writes it. */
export function useShortcutDisplay(actionId: ShortcutActionId): string {
  return formatShortcutForDisplay(useShortcut(actionId));
}

export function matchesAction(event: KeyEventLike, actionId: ShortcutActionId): boolean {
  const text = getShortcut(actionId);
  return text !== '' && matchesShortcut(event, text);
}
