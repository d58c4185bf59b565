import { useEffect } from 'react';
import { useDialogQueue } from '../../ui/dialogQueue.ts';
import { isMac, matchesAction } from './preferences.ts';
import { reopenClosedTab } from './drafts/workspaceDrafts.ts';
import { activateTab, closeTab, newConsole } from './workspaceActions.ts';
import { workspaceTabsStores } from './workspaceTabsStore.ts';

/**
 * Anything modal on screen (dialogs, palettes, the settings) takes the keyboard. Only what is
 * actually shown counts: a flag left set without its dialog must not swallow the shortcuts.
 */
function overlayOpen(): boolean {
  if (useDialogQueue.getState().queue.length > 0) return true;
  return document.querySelector('[aria-modal="true"]') !== null;
}

function digitOf(event: KeyboardEvent): number | null {
  const match = /^Digit([1-9])$/.exec(event.code) ?? /^([1-9])$/.exec(event.key);
  return match ? Number(match[1]) : null;
}

/** Mod+W, Mod+T, Mod+Shift+T and Mod+1…9 of the active workspace; runs before other key handlers. */
export function useWorkspaceKeyboard(projectId: string) {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented || overlayOpen()) return;
      const store = workspaceTabsStores.get(projectId).getState();
      if (matchesAction(event, 'closeTab')) {
        event.preventDefault();
        event.stopPropagation();
        if (store.activeTabId) void closeTab(projectId, store.activeTabId);
        return;
      }
      if (matchesAction(event, 'reopenClosedTab')) {
        event.preventDefault();
        event.stopPropagation();
        reopenClosedTab(projectId);
        return;
      }
      if (matchesAction(event, 'newConsole')) {
        event.preventDefault();
        event.stopPropagation();
        newConsole(projectId);
        return;
      }
      const primary = isMac ? event.metaKey && !event.ctrlKey : event.ctrlKey && !event.metaKey;
      const digit = digitOf(event);
      if (!primary || event.altKey || event.shiftKey || digit === null) return;
      event.preventDefault();
      event.stopPropagation();
      const tab = store.tabs[digit - 1];
      if (tab) activateTab(projectId, tab.id);
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, [projectId]);
}
