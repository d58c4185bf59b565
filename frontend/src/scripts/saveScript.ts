// Saving a console as a library script: the first save asks for a name, later ones do not.
// Saves of one tab run one after another.

import { i18next } from '../i18n/index.ts';
import { captureLiveEditorText } from '../shell/workspace/unsavedScripts.ts';
import { liveEditorText } from '../shell/workspace/scriptHooks.ts';
import { workspaceTabsStores } from '../shell/workspace/workspaceTabsStore.ts';
import { alert } from '../ui/dialogQueue.ts';
import { showToast } from '../ui/toast.ts';
import { scriptFileName, withoutSqlExtension } from './library.ts';
import { useNamePromptStore } from './namePrompt.ts';
import { scriptsStores } from './scriptsStore.ts';
import { errorText } from '../ui/errorText.ts';

const queues = new Map<string, Promise<void>>();

function tabOf(projectId: string, tabId: string) {
  return workspaceTabsStores.get(projectId).getState().tabs.find((tab) => tab.id === tabId);
}

function currentText(projectId: string, tabId: string): string {
  const live = liveEditorText(projectId);
  if (live && live.tabId === tabId) return live.text;
  return tabOf(projectId, tabId)?.query ?? '';
}

async function saveOnce(projectId: string, tabId: string): Promise<void> {
  const t = i18next.t.bind(i18next);
  captureLiveEditorText(projectId);
  const tab = tabOf(projectId, tabId);
  if (!tab || tab.type !== 'script') return;
  const scripts = scriptsStores.get(projectId).getState();
  await scripts.ensureLoaded();
  // A tab opened from the library counts as saved even if the library failed to load.
  const inLibrary = tab.isPersisted === true || scriptsStores.get(projectId).getState().savedScripts.some((script) => script.id === tabId);
  let name = tab.name;
  if (!inLibrary) {
    const chosen = await useNamePromptStore.getState().ask(withoutSqlExtension(tab.name));
    if (chosen === null) return;
    name = chosen;
  }
  const text = currentText(projectId, tabId);
  try {
    const saved = await scripts.saveScriptToStorage(tabId, scriptFileName(name), text, tabOf(projectId, tabId)?.scriptFolderId);
    const after = tabOf(projectId, tabId);
    if (after) {
      const unchanged = currentText(projectId, tabId) === text;
      workspaceTabsStores.get(projectId).getState().updateTab(tabId, {
        name: saved.name,
        isPersisted: true,
        ...(unchanged ? { dirty: false, query: text } : {}),
      });
    }
    showToast(t('sqlEditor.scriptSaved'));
  } catch (error) {
    console.error('Failed to save script', error);
    await alert({ title: t('workspace.dialog.saveScriptFailed'), message: errorText(error), kind: 'error' });
  }
}

/**
 * The workspace's script saver. Never rejects: a cancelled name or a failed save (already
 * shown) leaves the tab dirty, which is how callers tell.
 */
export function saveScriptTab(projectId: string, tabId: string): Promise<void> {
  const key = `${projectId}\u0000${tabId}`;
  const previous = queues.get(key) ?? Promise.resolve();
  const next = previous.then(() => saveOnce(projectId, tabId));
  queues.set(key, next);
  void next.finally(() => {
    if (queues.get(key) === next) queues.delete(key);
  });
  return next;
}
