// The rows the scripts section shows: a folder tree or a flat list by date, filtered by search.

import { matchesAll } from '../ui/search/match.ts';
import { folderAncestors, folderAndDescendants, type Library, type SavedScript, type ScriptFolder } from './library.ts';

export type SortMode = 'folder' | 'date';

export type TreeRow =
  | { kind: 'folder'; folder: ScriptFolder; depth: number; expanded: boolean }
  | { kind: 'script'; script: SavedScript; depth: number };

export interface TreeView {
  rows: TreeRow[];
  scriptCount: number;
  /** Folders a search lists; they show expanded and join the remembered set. */
  searchExpanded: Set<string>;
}

function listedBySearch(library: Library, tokens: readonly string[]): { folders: Set<string>; scripts: Set<string> } {
  const byId = new Map(library.folders.map((folder) => [folder.id, folder]));
  const folders = new Set<string>();
  const underMatch = new Set<string>();
  for (const folder of library.folders) {
    if (!matchesAll(folder.name, tokens)) continue;
    for (const id of folderAncestors(library.folders, folder.id)) folders.add(id);
    for (const id of folderAndDescendants(library.folders, folder.id)) {
      folders.add(id);
      underMatch.add(id);
    }
  }
  const scripts = new Set<string>();
  for (const script of library.scripts) {
    const inMatchingFolder = !!script.folderId && underMatch.has(script.folderId);
    if (!inMatchingFolder && !matchesAll(script.name, tokens)) continue;
    scripts.add(script.id);
    for (const id of folderAncestors(library.folders, script.folderId)) folders.add(id);
  }
  // A folder id that names nothing cannot be listed.
  for (const id of folders) if (!byId.has(id)) folders.delete(id);
  return { folders, scripts };
}

export function buildTreeRows(library: Library, mode: SortMode, tokens: readonly string[], expanded: ReadonlySet<string>): TreeView {
  const searching = tokens.length > 0;
  const listed = searching ? listedBySearch(library, tokens) : null;
  const folderListed = (folder: ScriptFolder) => !listed || listed.folders.has(folder.id);
  const scriptListed = (script: SavedScript) => !listed || listed.scripts.has(script.id);
  const scriptCount = library.scripts.filter(scriptListed).length;
  const searchExpanded = listed ? listed.folders : new Set<string>();

  if (mode === 'date') {
    const entries: { row: TreeRow; time: number }[] = [
      ...library.folders.filter(folderListed).map((folder) => ({ row: { kind: 'folder', folder, depth: 0, expanded: false } as TreeRow, time: folder.createdAt })),
      ...library.scripts.filter(scriptListed).map((script) => ({ row: { kind: 'script', script, depth: 0 } as TreeRow, time: script.updatedAt })),
    ];
    entries.sort((a, b) => b.time - a.time);
    return { rows: entries.map((entry) => entry.row), scriptCount, searchExpanded };
  }

  const rows: TreeRow[] = [];
  const visit = (parentId: string | undefined, depth: number, trail: Set<string>) => {
    for (const folder of library.folders) {
      if ((folder.parentId ?? undefined) !== parentId || !folderListed(folder) || trail.has(folder.id)) continue;
      const open = searching || expanded.has(folder.id);
      rows.push({ kind: 'folder', folder, depth, expanded: open });
      if (open) visit(folder.id, depth + 1, new Set(trail).add(folder.id));
    }
    for (const script of library.scripts) {
      if ((script.folderId ?? undefined) === parentId && scriptListed(script)) rows.push({ kind: 'script', script, depth });
    }
  };
  visit(undefined, 0, new Set());
  return { rows, scriptCount, searchExpanded };
}
