// What the scripts section's menus, rename field and drops do to the library and the tabs.

import { i18next } from '../i18n/index.ts';
import type { DropPosition, ItemKind } from '../scripts/dropRules.ts';
import { folderAncestors, scriptFileName, scriptRecord, type SavedScript } from '../scripts/library.ts';
import { scriptsStores } from '../scripts/scriptsStore.ts';
import { closeTab, newConsole, openSavedScript } from '../shell/workspace/workspaceActions.ts';
import { workspaceTabsStores } from '../shell/workspace/workspaceTabsStore.ts';
import { confirm } from '../ui/dialogQueue.ts';
import { sidebarStates } from './sidebarState.ts';

const t = i18next.t.bind(i18next);

export function openScript(projectId: string, script: SavedScript): void {
  const scripts = scriptsStores.get(projectId).getState().savedScripts;
  openSavedScript(projectId, scriptRecord(projectId, scripts, script));
}

export function newScriptIn(projectId: string, folderId?: string): void {
  newConsole(projectId, folderId);
}

/** Adds "New folder" under the parent, opens the way to it and starts renaming it. */
export function createFolderAndRename(projectId: string, parentId?: string): void {
  const library = scriptsStores.get(projectId).getState();
  const folder = library.createScriptFolder('', parentId);
  if (!folder) return;
  const view = sidebarStates.get(projectId).getState();
  view.setExpanded([...folderAncestors(library.scriptFolders, parentId), folder.id], true);
  view.setRename({ id: folder.id, kind: 'folder', draft: folder.name });
}

export function startRename(projectId: string, kind: ItemKind, id: string): void {
  const library = scriptsStores.get(projectId).getState();
  const name =
    kind === 'script'
      ? (library.savedScripts.find((script) => script.id === id)?.name ?? '').replace(/\.sql$/i, '')
      : (library.scriptFolders.find((folder) => folder.id === id)?.name ?? '');
  sidebarStates.get(projectId).getState().setRename({ id, kind, draft: name });
}

export async function commitRename(projectId: string): Promise<void> {
  const view = sidebarStates.get(projectId).getState();
  const rename = view.rename;
  if (!rename) return;
  view.setRename(null);
  const name = rename.draft.trim();
  if (!name) return;
  const library = scriptsStores.get(projectId).getState();
  if (rename.kind === 'folder') return library.renameScriptFolder(rename.id, name);
  const script = library.savedScripts.find((candidate) => candidate.id === rename.id);
  if (!script) return;
  try {
    const saved = await library.saveScriptToStorage(script.id, scriptFileName(name), script.query, script.folderId);
    const tabs = workspaceTabsStores.get(projectId).getState();
    if (tabs.tabs.some((tab) => tab.id === script.id)) tabs.updateTab(script.id, { name: saved.name });
  } catch (error) {
    console.error('Failed to rename script', error);
  }
}

export async function deleteScript(projectId: string, script: SavedScript): Promise<void> {
  const choice = await confirm({
    title: t('scripts.deleteConfirmTitle'),
    message: t('scripts.deleteConfirmMessage', { name: script.name }),
    actions: [{ label: t('common.delete'), value: true, style: 'danger', isDefault: true }],
    cancelLabel: t('common.cancel'),
  });
  if (!choice) return;
  const tabs = workspaceTabsStores.get(projectId).getState();
  const open = tabs.tabs.some((tab) => tab.id === script.id);
  // The tab goes without asking to save what was just deleted.
  if (open) tabs.updateTab(script.id, { dirty: false, isPersisted: false });
  try {
    await scriptsStores.get(projectId).getState().deleteScriptFromStorage(script.id);
  } catch (error) {
    console.error('Failed to delete script', error);
  }
  if (open) await closeTab(projectId, script.id);
}

export async function deleteFolder(projectId: string, folderId: string): Promise<void> {
  const library = scriptsStores.get(projectId).getState();
  const folder = library.scriptFolders.find((candidate) => candidate.id === folderId);
  if (!folder) return;
  const parent = library.scriptFolders.find((candidate) => candidate.id === folder.parentId);
  const choice = await confirm({
    title: t('scripts.deleteFolderConfirmTitle'),
    message: t('scripts.deleteFolderConfirmMessage', { name: folder.name, parent: parent?.name ?? t('scripts.rootFolder') }),
    actions: [{ label: t('scripts.deleteFolder'), value: true, style: 'danger', isDefault: true }],
    cancelLabel: t('common.cancel'),
  });
  if (!choice) return;
  const before = new Set(scriptsStores.get(projectId).getState().scriptFolders.map((candidate) => candidate.id));
  scriptsStores.get(projectId).getState().deleteScriptFolder(folderId);
  const after = new Set(scriptsStores.get(projectId).getState().scriptFolders.map((candidate) => candidate.id));
  sidebarStates.get(projectId).getState().setExpanded([...before].filter((id) => !after.has(id)), false);
}

export interface DropTarget {
  id: string;
  kind: ItemKind | 'root';
  position: DropPosition;
}

/** Carries out a drop; true when something moved. */
export function performDrop(projectId: string, dragged: { id: string; kind: ItemKind }, target: DropTarget): boolean {
  const library = scriptsStores.get(projectId).getState();
  const view = sidebarStates.get(projectId).getState();
  const folders = library.scriptFolders;
  if (target.kind === 'root') {
    if (dragged.kind !== 'script') return false;
    library.moveScriptToFolder(dragged.id, undefined);
    return true;
  }
  if (dragged.kind === 'script' && target.kind === 'folder') {
    if (target.position === 'inside') {
      library.moveScriptToFolder(dragged.id, target.id);
      view.setExpanded(folderAncestors(folders, target.id), true);
    } else {
      library.moveScriptToFolder(dragged.id, folders.find((folder) => folder.id === target.id)?.parentId);
    }
    return true;
  }
  if (dragged.kind === 'script' && target.kind === 'script' && target.position !== 'inside') {
    return library.reorderScripts(dragged.id, target.id, target.position);
  }
  if (dragged.kind === 'folder' && target.kind === 'folder') {
    if (target.position === 'inside') {
      const moved = library.moveFolderToFolder(dragged.id, target.id);
      if (moved) view.setExpanded([target.id], true);
      return moved;
    }
    return library.reorderFolders(dragged.id, target.id, target.position);
  }
  return false;
}
