// Before tabs or projects close, every dirty script is saved or knowingly discarded.

import { i18next } from '../../i18n/index.ts';
import { alert, confirm } from '../../ui/dialogQueue.ts';
import { liveEditorText, saveScriptTab } from './scriptHooks.ts';
import type { WorkspaceTab } from './workspaceTab.ts';
import { workspaceTabsStores } from './workspaceTabsStore.ts';
import { errorText } from '../../ui/errorText.ts';

type Choice = 'save' | 'discard';

/** Takes the on-screen editor text of the project into its tab; a change marks it dirty. */
export function captureLiveEditorText(projectId: string): void {
  const live = liveEditorText(projectId);
  if (!live) return;
  const store = workspaceTabsStores.get(projectId).getState();
  const tab = store.tabs.find((candidate) => candidate.id === live.tabId);
  if (!tab || tab.type !== 'script' || tab.query === live.text) return;
  store.updateTab(tab.id, { query: live.text, dirty: true });
}

function currentTab(projectId: string, tabId: string): WorkspaceTab | undefined {
  return workspaceTabsStores.get(projectId).getState().tabs.find((tab) => tab.id === tabId);
}

/**
 * Asks about each dirty script among `tabIds` (in the order given). True when every
 * one was saved or discarded unchanged; false when the user cancelled or a save failed.
 */
export async function resolveDirtyScripts(projectId: string, tabIds: readonly string[]): Promise<boolean> {
  const t = i18next.t.bind(i18next);
  for (const tabId of tabIds) {
    const tab = currentTab(projectId, tabId);
    if (!tab || tab.type !== 'script' || !tab.dirty) continue;
    const textAsked = tab.query;
    let choice: Choice | undefined;
    try {
      choice = await confirm<Choice>({
        title: t('workspace.dialog.closeScriptTitle'),
        message: t('workspace.dialog.closeScriptMessage', { name: tab.name }),
        actions: [
          { label: t('workspace.dialog.discard'), value: 'discard', style: 'secondary' },
          { label: t('workspace.dialog.saveAndClose'), value: 'save', style: 'primary', isDefault: true },
        ],
        cancelLabel: t('common.cancel'),
      });
    } catch (error) {
      console.error('Failed to show close confirmation dialog', error);
      return false;
    }
    if (choice === undefined) return false;
    if (choice === 'save') {
      try {
        await saveScriptTab(projectId, tabId);
      } catch (error) {
        await alert({ title: t('workspace.dialog.saveScriptFailed'), message: errorText(error), kind: 'error' });
        return false;
      }
      if (currentTab(projectId, tabId)?.dirty) return false;
    } else if (currentTab(projectId, tabId)?.query !== textAsked) {
      // Typed into while the question was open: the discarded text is not what is there now.
      return false;
    }
  }
  return true;
}

/** The project-wide form used when projects close: live text first, then all script tabs. */
export async function resolveProjectDirtyScripts(projectId: string): Promise<boolean> {
  if (!workspaceTabsStores.has(projectId)) return true;
  captureLiveEditorText(projectId);
  const ids = workspaceTabsStores.get(projectId).getState().tabs.map((tab) => tab.id);
  return resolveDirtyScripts(projectId, ids);
}
