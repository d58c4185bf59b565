import { describe, expect, it } from 'vitest';
import type { SavedSqlLibraryRecord } from '../bridge/records.ts';
import { dropPosition } from './dropRules.ts';
import * as lib from './library.ts';
import type { Library } from './library.ts';
import { buildTreeRows, type TreeRow } from './treeRows.ts';

const NOW = 9_000;

// A        (folder-1, top)
//   B      (folder-2, in A)
//     C    (folder-3, in B)
// D        (folder-4, top)
function sample(): Library {
  return {
    folders: [
      { id: 'folder-1', name: 'Reports', createdAt: 10 },
      { id: 'folder-2', name: 'Monthly', parentId: 'folder-1', createdAt: 20 },
      { id: 'folder-3', name: 'Archive', parentId: 'folder-2', createdAt: 30 },
      { id: 'folder-4', name: 'Admin', createdAt: 40 },
    ],
    scripts: [
      { id: 's1', name: 'top.sql', query: 'select 1', projectId: 'p', updatedAt: 100 },
      { id: 's2', name: 'sales.sql', query: '', projectId: 'p', updatedAt: 200, folderId: 'folder-1' },
      { id: 's3', name: 'users.sql', query: '', projectId: 'p', updatedAt: 300, folderId: 'folder-1' },
      { id: 's4', name: 'may.sql', query: '', projectId: 'p', updatedAt: 50, folderId: 'folder-2' },
      { id: 's5', name: 'old.sql', query: '', projectId: 'p', updatedAt: 60, folderId: 'folder-3' },
      { id: 's6', name: 'grants.sql', query: '', projectId: 'p', updatedAt: 400, folderId: 'folder-4' },
    ],
  };
}

const where = (library: Library | null) =>
  library && Object.fromEntries(library.scripts.map((script) => [script.id, script.folderId ?? 'root']));
const parents = (library: Library | null) =>
  library && Object.fromEntries(library.folders.map((folder) => [folder.id, folder.parentId ?? 'top']));
const order = (library: Library | null, folderId?: string) =>
  library?.scripts.filter((script) => script.folderId === folderId).map((script) => script.id);
const rowIds = (rows: TreeRow[]) => rows.map((row) => (row.kind === 'folder' ? `${row.folder.name}/` : row.script.name));

describe('dropPosition', () => {
  const script = (id: string) => ({ id, kind: 'script' as const });
  const folder = (id: string) => ({ id, kind: 'folder' as const });
  it.each([
    ['script over upper half of script', script('a'), script('b'), 0.4, 'before'],
    ['script over lower half of script', script('a'), script('b'), 0.5, 'after'],
    ['script over folder', script('a'), folder('f'), 0.1, 'inside'],
    ['folder over upper third of folder', folder('f'), folder('g'), 0.2, 'before'],
    ['folder over middle of folder', folder('f'), folder('g'), 0.5, 'inside'],
    ['folder over lower third of folder', folder('f'), folder('g'), 0.8, 'after'],
    ['folder over script', folder('f'), script('a'), 0.5, null],
    ['script over itself', script('a'), script('a'), 0.2, null],
    ['folder over itself', folder('f'), folder('f'), 0.5, null],
  ] as const)('%s', (_name, dragged, target, fraction, expected) => {
    expect(dropPosition(dragged, target, fraction)).toBe(expected);
  });
});

describe('moves', () => {
  it.each([
    ['folder onto its own sub-folder', (l: Library) => lib.moveFolderToFolder(l, 'folder-1', 'folder-3'), null],
    ['folder onto itself', (l: Library) => lib.moveFolderToFolder(l, 'folder-1', 'folder-1'), null],
    ['folder onto its parent', (l: Library) => lib.moveFolderToFolder(l, 'folder-2', 'folder-1'), null],
    ['folder before its own descendant', (l: Library) => lib.reorderFolders(l, 'folder-1', 'folder-3', 'before'), null],
    ['unknown folder', (l: Library) => lib.moveScriptToFolder(l, 's1', 'folder-x', NOW), null],
  ])('refuses %s', (_name, move, expected) => {
    expect(move(sample())).toBe(expected);
  });

  it('moves a folder into another as its last child', () => {
    const moved = lib.moveFolderToFolder(sample(), 'folder-4', 'folder-2');
    expect(parents(moved)).toMatchObject({ 'folder-4': 'folder-2' });
    expect(moved?.folders.at(-1)?.id).toBe('folder-4');
  });

  it('puts a folder beside another, taking its parent', () => {
    const moved = lib.reorderFolders(sample(), 'folder-4', 'folder-3', 'before');
    expect(parents(moved)).toMatchObject({ 'folder-4': 'folder-2' });
    expect(moved?.folders.map((folder) => folder.id)).toStrictEqual(['folder-1', 'folder-2', 'folder-4', 'folder-3']);
  });

  it('drops a script on the upper half of a script in another folder: into that folder, just above it', () => {
    const moved = lib.reorderScripts(sample(), 's1', 's3', 'before', NOW);
    expect(order(moved, 'folder-1')).toStrictEqual(['s2', 's1', 's3']);
    expect(moved?.scripts.find((script) => script.id === 's1')).toMatchObject({ folderId: 'folder-1', updatedAt: NOW });
  });

  it('drops a script after the last one of a folder', () => {
    expect(order(lib.reorderScripts(sample(), 's2', 's3', 'after', NOW), 'folder-1')).toStrictEqual(['s3', 's2']);
  });

  it('deleting a folder keeps every script below it, now in its parent', () => {
    const after = lib.deleteFolder(sample(), 'folder-2', NOW);
    expect(after?.folders.map((folder) => folder.id)).toStrictEqual(['folder-1', 'folder-4']);
    expect(where(after)).toStrictEqual({ s1: 'root', s2: 'folder-1', s3: 'folder-1', s4: 'folder-1', s5: 'folder-1', s6: 'folder-4' });
    expect(after?.scripts.find((script) => script.id === 's5')?.updatedAt).toBe(NOW);
  });

  it('deleting a top-level folder moves its scripts to the root', () => {
    expect(where(lib.deleteFolder(sample(), 'folder-1', NOW))).toMatchObject({ s2: 'root', s4: 'root', s5: 'root' });
  });

  it.each([
    ['  Daily ', 'Daily'],
    ['   ', null],
  ])('renaming a folder to %j gives %j', (name, expected) => {
    const renamed = lib.renameFolder(sample(), 'folder-4', name);
    expect(renamed ? renamed.folders.find((folder) => folder.id === 'folder-4')?.name : null).toBe(expected);
  });
});

describe('names and counts', () => {
  it.each([
    ['report', 'report.sql'],
    ['report.SQL', 'report.SQL'],
    ['report.sql', 'report.sql'],
    ['report.sqlx', 'report.sqlx.sql'],
  ])('%s is saved as %s', (name, saved) => {
    expect(lib.scriptFileName(name)).toBe(saved);
  });

  it('a folder counts the scripts of all folders below it', () => {
    const library = sample();
    expect(['folder-1', 'folder-2', 'folder-3', 'folder-4'].map((id) => lib.scriptCountIn(library, id))).toStrictEqual([4, 2, 1, 1]);
  });
});

describe('stored form', () => {
  it('writes order within each parent and reads it back', () => {
    const record = lib.libraryToRecord('conn_db', sample());
    expect(record.folders.map((folder) => [folder.id, folder.parentFolderId, folder.orderIndex])).toStrictEqual([
      ['folder-1', '', 0],
      ['folder-2', 'folder-1', 0],
      ['folder-3', 'folder-2', 0],
      ['folder-4', '', 1],
    ]);
    expect(record.files.map((file) => [file.id, file.orderIndex, file.sqlLoaded, file.databaseName, file.connectionId])).toStrictEqual([
      ['s1', 0, true, '', 'conn_db'],
      ['s2', 0, true, '', 'conn_db'],
      ['s3', 1, true, '', 'conn_db'],
      ['s4', 0, true, '', 'conn_db'],
      ['s5', 0, true, '', 'conn_db'],
      ['s6', 0, true, '', 'conn_db'],
    ]);
    expect(lib.libraryFromRecord('p', record)).toStrictEqual(sample());
  });

  it('repairs broken parent chains and lost folders when loading', () => {
    const record: SavedSqlLibraryRecord = {
      folders: [
        { id: 'a', connectionId: 'p', parentFolderId: 'b', name: 'A', orderIndex: 0, createdAt: 1, updatedAt: 1 },
        { id: 'b', connectionId: 'p', parentFolderId: 'a', name: 'B', orderIndex: 0, createdAt: 2, updatedAt: 2 },
        { id: 'c', connectionId: 'p', parentFolderId: 'gone', name: 'C', orderIndex: 0, createdAt: 3, updatedAt: 3 },
        { id: 'd', connectionId: 'p', parentFolderId: 'c', name: 'D', orderIndex: 0, createdAt: 4, updatedAt: 4 },
      ],
      files: [
        { id: 'x', connectionId: 'p', folderId: 'gone', name: 'x', databaseName: '', sqlText: 'q', sqlLoaded: true, orderIndex: 0, createdAt: 1, updatedAt: 1 },
        { id: 'y', connectionId: 'p', folderId: 'd', name: 'y.sql', databaseName: '', sqlText: '', sqlLoaded: true, orderIndex: 0, createdAt: 1, updatedAt: 1 },
      ],
    };
    const loaded = lib.libraryFromRecord('p', record);
    expect(parents(loaded)).toStrictEqual({ a: 'top', b: 'a', c: 'top', d: 'c' });
    expect(where(loaded)).toStrictEqual({ x: 'root', y: 'd' });
    expect(loaded.scripts.map((script) => script.name)).toStrictEqual(['x.sql', 'y.sql']);
  });
});

describe('tree rows', () => {
  const all = new Set(['folder-1', 'folder-2', 'folder-3', 'folder-4']);
  it.each<[string, 'folder' | 'date', string, ReadonlySet<string>, string[]]>([
    ['collapsed folders, then root scripts', 'folder', '', new Set(), ['Reports/', 'Admin/', 'top.sql']],
    ['expanded: sub-folders before scripts', 'folder', '', new Set(['folder-1']), ['Reports/', 'Monthly/', 'sales.sql', 'users.sql', 'Admin/', 'top.sql']],
    ['by date: one flat list, newest first', 'date', '', all, ['grants.sql', 'users.sql', 'sales.sql', 'top.sql', 'old.sql', 'may.sql', 'Admin/', 'Archive/', 'Monthly/', 'Reports/']],
    ['a folder name shows the folder with everything below it and its ancestors', 'folder', 'monthly', new Set(), ['Reports/', 'Monthly/', 'Archive/', 'old.sql', 'may.sql']],
    ['a script name shows the script and the folders above it', 'folder', 'old', new Set(), ['Reports/', 'Monthly/', 'Archive/', 'old.sql']],
    ['no match', 'folder', 'nothing', all, []],
    ['search in date mode', 'date', 'sales', new Set(), ['sales.sql', 'Reports/']],
  ])('%s', (_name, mode, query, expanded, expected) => {
    const tokens = query ? [query] : [];
    expect(rowIds(buildTreeRows(sample(), mode, tokens, expanded).rows)).toStrictEqual(expected);
  });

  it('reports the folders a search lists, to be remembered as expanded', () => {
    expect([...buildTreeRows(sample(), 'folder', ['old'], new Set()).searchExpanded].sort()).toStrictEqual(['folder-1', 'folder-2', 'folder-3']);
  });
});
