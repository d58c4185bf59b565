// Per project: the saved script library in memory, written through to the local store.

import { StorageService } from '../bridge/methods.ts';
import { i18next } from '../i18n/index.ts';
import { createProjectStoreRegistry } from '../shell/workspace/projectStoreRegistry.ts';
import { workspaceTabsStores } from '../shell/workspace/workspaceTabsStore.ts';
import * as lib from './library.ts';
import type { DropPlace, Library, SavedScript, ScriptFolder } from './library.ts';

export interface ScriptsState {
  savedScripts: SavedScript[];
  scriptFolders: ScriptFolder[];
  loaded: boolean;
  ensureLoaded(): Promise<void>;
  markUnloaded(): void;
  saveScriptToStorage(id: string, name: string, text: string, folderId?: string): Promise<SavedScript>;
  deleteScriptFromStorage(id: string): Promise<void>;
  createScriptFolder(name: string, parentId?: string): ScriptFolder | null;
  renameScriptFolder(id: string, name: string): void;
  deleteScriptFolder(id: string): void;
  moveScriptToFolder(scriptId: string, folderId?: string): void;
  reorderFolders(draggedId: string, targetId: string, place: DropPlace): boolean;
  moveFolderToFolder(draggedId: string, targetId?: string): boolean;
  reorderScripts(draggedId: string, targetId: string, place: DropPlace): boolean;
}

// The library names its scripts: an open tab of a saved script (restored from a draft written
// before a rename, say) takes the name the library has.
function followLibraryNames(projectId: string, scripts: readonly SavedScript[]): void {
  if (!workspaceTabsStores.has(projectId)) return;
  const tabs = workspaceTabsStores.get(projectId).getState();
  for (const tab of tabs.tabs) {
    if (tab.type !== 'script' || !tab.isPersisted) continue;
    const script = scripts.find((candidate) => candidate.id === tab.id);
    if (script && script.name !== tab.name) tabs.updateTab(tab.id, { name: script.name });
  }
}

export const scriptsStores = createProjectStoreRegistry<ScriptsState>((projectId) => (set, get) => {
  let loading: Promise<void> | null = null;
  // Every bridge call runs on its own backend thread, so two writes sent in a row could land
  // in either order; one queue per library keeps the store in the order of the changes.
  let writes: Promise<unknown> = Promise.resolve();
  const enqueue = <T,>(write: () => Promise<T>): Promise<T> => {
    const next = writes.then(write, write);
    writes = next.catch(() => undefined);
    return next;
  };
  const library = (): Library => ({ folders: get().scriptFolders, scripts: get().savedScripts });

  /** Applies a changed library and writes it whole; the last write wins. */
  const replace = (next: Library | null, failure = 'Failed to save script library'): boolean => {
    if (!next) return false;
    set({ scriptFolders: next.folders, savedScripts: next.scripts });
    const record = lib.libraryToRecord(projectId, next);
    enqueue(() => StorageService.ReplaceSavedSqlLibrary(projectId, record)).catch((error: unknown) => console.error(failure, error));
    return true;
  };

  return {
    savedScripts: [],
    scriptFolders: [],
    loaded: false,

    ensureLoaded() {
      if (get().loaded) return Promise.resolve();
      if (loading) return loading;
      // Writes still on their way must land first, or the reload would bring back older state.
      loading = writes
        .then(() => StorageService.LoadSavedSqlLibrary(projectId))
        .then((record) => {
          const loaded = lib.libraryFromRecord(projectId, record);
          set({ savedScripts: loaded.scripts, scriptFolders: loaded.folders, loaded: true });
          followLibraryNames(projectId, loaded.scripts);
        })
        .catch((error: unknown) => console.error('Failed to load scripts', error))
        .finally(() => {
          loading = null;
        });
      return loading;
    },

    markUnloaded: () => set({ loaded: false }),

    async saveScriptToStorage(id, name, text, folderId) {
      const existing = get().savedScripts.find((script) => script.id === id);
      const folder = folderId ?? existing?.folderId;
      const script: SavedScript = {
        id,
        name: lib.scriptFileName(name),
        query: text,
        projectId,
        updatedAt: Date.now(),
        ...(folder ? { folderId: folder } : {}),
      };
      const next = lib.upsertScript(library(), script);
      set({ savedScripts: next.scripts });
      const record = lib.scriptRecord(projectId, next.scripts, script);
      await enqueue(() => StorageService.SaveSavedSqlFile(record));
      return script;
    },

    async deleteScriptFromStorage(id) {
      set((state) => ({ savedScripts: state.savedScripts.filter((script) => script.id !== id) }));
      await enqueue(() => StorageService.DeleteSavedSqlFile(id));
    },

    createScriptFolder(name, parentId) {
      const made = lib.createFolder(library(), name.trim() || i18next.t('scripts.newFolder'), parentId, Date.now());
      if (!made) return null;
      replace(made.library, 'Failed to save script folders');
      return made.folder;
    },

    renameScriptFolder: (id, name) => void replace(lib.renameFolder(library(), id, name)),
    deleteScriptFolder: (id) => void replace(lib.deleteFolder(library(), id, Date.now())),
    moveScriptToFolder: (scriptId, folderId) => void replace(lib.moveScriptToFolder(library(), scriptId, folderId, Date.now())),
    reorderFolders: (draggedId, targetId, place) => replace(lib.reorderFolders(library(), draggedId, targetId, place)),
    moveFolderToFolder: (draggedId, targetId) => replace(lib.moveFolderToFolder(library(), draggedId, targetId)),
    reorderScripts: (draggedId, targetId, place) => replace(lib.reorderScripts(library(), draggedId, targetId, place, Date.now())),
  };
});
