// The script library in memory: scripts and nested folders, each list in display order,
// and the pure operations on them. Persistence lives in scriptsStore.ts.

import type { SavedSqlLibraryRecord } from '../bridge/records.ts';

export interface SavedScript {
  id: string;
  name: string;
  query: string;
  projectId: string;
  updatedAt: number;
  folderId?: string;
}

export interface ScriptFolder {
  id: string;
  name: string;
  parentId?: string;
  createdAt: number;
}

export interface Library {
  folders: ScriptFolder[];
  scripts: SavedScript[];
}

export type DropPlace = 'before' | 'after';

const SQL_SUFFIX = /\.sql$/i;

/** A name keeps an extension in any letter case, else gets ".sql". */
export function scriptFileName(name: string): string {
  return SQL_SUFFIX.test(name) ? name : `${name}.sql`;
}

export function withoutSqlExtension(name: string): string {
  return name.replace(SQL_SUFFIX, '');
}

export function newFolderId(now: number, folders: readonly ScriptFolder[]): string {
  let id = `folder-${now}`;
  while (folders.some((folder) => folder.id === id)) id = `folder-${++now}`;
  return id;
}

/**
 * Mends broken parent chains with the fewest cuts: a folder whose parent is missing becomes
 * top level, and a cycle is cut at the first of its folders met in list order.
 */
function repairFolders(folders: ScriptFolder[]): ScriptFolder[] {
  const ids = new Set(folders.map((folder) => folder.id));
  const parentOf = new Map<string, string | undefined>(
    folders.map((folder) => [folder.id, folder.parentId && ids.has(folder.parentId) ? folder.parentId : undefined]),
  );
  for (const folder of folders) {
    const seen = new Set([folder.id]);
    let parent = parentOf.get(folder.id);
    while (parent) {
      if (seen.has(parent)) {
        parentOf.set(folder.id, undefined);
        break;
      }
      seen.add(parent);
      parent = parentOf.get(parent);
    }
  }
  return folders.map((folder) => {
    const parentId = parentOf.get(folder.id);
    if (parentId === folder.parentId) return folder;
    const { parentId: _broken, ...rest } = folder;
    return parentId ? { ...rest, parentId } : rest;
  });
}

export function libraryFromRecord(projectId: string, record: SavedSqlLibraryRecord): Library {
  const folders = repairFolders(
    record.folders.map((folder) => ({
      id: folder.id,
      name: folder.name,
      createdAt: folder.createdAt,
      ...(folder.parentFolderId ? { parentId: folder.parentFolderId } : {}),
    })),
  );
  const known = new Set(folders.map((folder) => folder.id));
  const scripts = record.files.map((file) => ({
    id: file.id,
    name: scriptFileName(file.name),
    query: file.sqlText ?? '',
    projectId,
    updatedAt: file.updatedAt,
    ...(file.folderId && known.has(file.folderId) ? { folderId: file.folderId } : {}),
  }));
  return { folders, scripts };
}

/** Position of an item among its siblings, counted in list order. */
function orderIndexes<T>(items: readonly T[], group: (item: T) => string): number[] {
  const seen = new Map<string, number>();
  return items.map((item) => {
    const key = group(item);
    const index = seen.get(key) ?? 0;
    seen.set(key, index + 1);
    return index;
  });
}

export function scriptOrderIndex(scripts: readonly SavedScript[], id: string): number {
  const script = scripts.find((candidate) => candidate.id === id);
  if (!script) return 0;
  return scripts.filter((candidate) => (candidate.folderId ?? '') === (script.folderId ?? '')).findIndex((candidate) => candidate.id === id);
}

export function scriptRecord(projectId: string, scripts: readonly SavedScript[], script: SavedScript) {
  return {
    id: script.id,
    connectionId: projectId,
    folderId: script.folderId ?? '',
    name: script.name,
    databaseName: '',
    sqlText: script.query,
    sqlLoaded: true,
    orderIndex: scriptOrderIndex(scripts, script.id),
    createdAt: script.updatedAt,
    updatedAt: script.updatedAt,
  };
}

export function libraryToRecord(projectId: string, library: Library): SavedSqlLibraryRecord {
  const folderOrder = orderIndexes(library.folders, (folder) => folder.parentId ?? '');
  const scriptOrder = orderIndexes(library.scripts, (script) => script.folderId ?? '');
  return {
    folders: library.folders.map((folder, index) => ({
      id: folder.id,
      connectionId: projectId,
      parentFolderId: folder.parentId ?? '',
      name: folder.name,
      orderIndex: folderOrder[index] ?? 0,
      createdAt: folder.createdAt,
      updatedAt: folder.createdAt,
    })),
    files: library.scripts.map((script, index) => ({
      ...scriptRecord(projectId, [], script),
      orderIndex: scriptOrder[index] ?? 0,
    })),
  };
}

/** The folder and every folder below it. */
export function folderAndDescendants(folders: readonly ScriptFolder[], id: string): Set<string> {
  const result = new Set([id]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const folder of folders) {
      if (folder.parentId && result.has(folder.parentId) && !result.has(folder.id)) {
        result.add(folder.id);
        grew = true;
      }
    }
  }
  return result;
}

export function folderAncestors(folders: readonly ScriptFolder[], id: string | undefined): string[] {
  const byId = new Map(folders.map((folder) => [folder.id, folder]));
  const chain: string[] = [];
  let current = id ? byId.get(id) : undefined;
  while (current && !chain.includes(current.id)) {
    chain.push(current.id);
    current = current.parentId ? byId.get(current.parentId) : undefined;
  }
  return chain;
}

/** Names from the top down to the folder itself. */
export function folderPathNames(folders: readonly ScriptFolder[], id: string | undefined): string[] {
  const byId = new Map(folders.map((folder) => [folder.id, folder]));
  return folderAncestors(folders, id)
    .reverse()
    .map((folderId) => byId.get(folderId)?.name ?? '');
}

/** Scripts in the folder and in every folder below it. */
export function scriptCountIn(library: Library, id: string): number {
  const inside = folderAndDescendants(library.folders, id);
  return library.scripts.filter((script) => script.folderId && inside.has(script.folderId)).length;
}

const hasFolder = (library: Library, id: string | undefined) => !id || library.folders.some((folder) => folder.id === id);

export function upsertScript(library: Library, script: SavedScript): Library {
  const index = library.scripts.findIndex((existing) => existing.id === script.id);
  const scripts = index < 0 ? [...library.scripts, script] : library.scripts.map((existing, at) => (at === index ? script : existing));
  return { ...library, scripts };
}

export function createFolder(library: Library, name: string, parentId: string | undefined, now: number): { library: Library; folder: ScriptFolder } | null {
  if (!hasFolder(library, parentId)) return null;
  const folder: ScriptFolder = { id: newFolderId(now, library.folders), name: name.trim(), createdAt: now, ...(parentId ? { parentId } : {}) };
  return { library: { ...library, folders: [...library.folders, folder] }, folder };
}

export function renameFolder(library: Library, id: string, name: string): Library | null {
  const trimmed = name.trim();
  if (!trimmed || !hasFolder(library, id) || !id) return null;
  return { ...library, folders: library.folders.map((folder) => (folder.id === id ? { ...folder, name: trimmed } : folder)) };
}

/** Removes the folder and all below it; their scripts move to the removed folder's parent. */
export function deleteFolder(library: Library, id: string, now: number): Library | null {
  const folder = library.folders.find((candidate) => candidate.id === id);
  if (!folder) return null;
  const gone = folderAndDescendants(library.folders, id);
  return {
    folders: library.folders.filter((candidate) => !gone.has(candidate.id)),
    scripts: library.scripts.map((script) => {
      if (!script.folderId || !gone.has(script.folderId)) return script;
      const { folderId: _old, ...rest } = script;
      return { ...rest, updatedAt: now, ...(folder.parentId ? { folderId: folder.parentId } : {}) };
    }),
  };
}

export function moveScriptToFolder(library: Library, scriptId: string, folderId: string | undefined, now: number): Library | null {
  if (!hasFolder(library, folderId) || !library.scripts.some((script) => script.id === scriptId)) return null;
  return {
    ...library,
    scripts: library.scripts.map((script) => {
      if (script.id !== scriptId) return script;
      const { folderId: _old, ...rest } = script;
      return { ...rest, updatedAt: now, ...(folderId ? { folderId } : {}) };
    }),
  };
}

/** The dragged script leaves its place and stands before or after the target, in the target's folder. */
export function reorderScripts(library: Library, draggedId: string, targetId: string, place: DropPlace, now: number): Library | null {
  if (draggedId === targetId) return null;
  const dragged = library.scripts.find((script) => script.id === draggedId);
  const target = library.scripts.find((script) => script.id === targetId);
  if (!dragged || !target) return null;
  const { folderId: _old, ...rest } = dragged;
  const moved: SavedScript = { ...rest, updatedAt: now, ...(target.folderId ? { folderId: target.folderId } : {}) };
  const others = library.scripts.filter((script) => script.id !== draggedId);
  const at = others.findIndex((script) => script.id === targetId) + (place === 'after' ? 1 : 0);
  return { ...library, scripts: [...others.slice(0, at), moved, ...others.slice(at)] };
}

/** Refused onto itself, below itself, or onto its present parent; else the last child of the target. */
export function moveFolderToFolder(library: Library, draggedId: string, targetId: string | undefined, _now?: number): Library | null {
  const dragged = library.folders.find((folder) => folder.id === draggedId);
  if (!dragged || !hasFolder(library, targetId)) return null;
  if (targetId && folderAndDescendants(library.folders, draggedId).has(targetId)) return null;
  if ((dragged.parentId ?? '') === (targetId ?? '')) return null;
  const { parentId: _old, ...rest } = dragged;
  const moved: ScriptFolder = { ...rest, ...(targetId ? { parentId: targetId } : {}) };
  return { ...library, folders: [...library.folders.filter((folder) => folder.id !== draggedId), moved] };
}

/** The dragged folder takes the target's parent and stands before or after it. */
export function reorderFolders(library: Library, draggedId: string, targetId: string, place: DropPlace): Library | null {
  const dragged = library.folders.find((folder) => folder.id === draggedId);
  const target = library.folders.find((folder) => folder.id === targetId);
  if (!dragged || !target) return null;
  if (folderAndDescendants(library.folders, draggedId).has(targetId)) return null;
  const { parentId: _old, ...rest } = dragged;
  const moved: ScriptFolder = { ...rest, ...(target.parentId ? { parentId: target.parentId } : {}) };
  const others = library.folders.filter((folder) => folder.id !== draggedId);
  const at = others.findIndex((folder) => folder.id === targetId) + (place === 'after' ? 1 : 0);
  return { ...library, folders: [...others.slice(0, at), moved, ...others.slice(at)] };
}
