import { beforeEach, describe, expect, it, vi } from 'vitest';

// The store's backend calls, answered by hand so that their order can be watched.
const calls: { method: string; args: unknown[]; resolve(value?: unknown): void }[] = [];
const call =
  (method: string) =>
  (...args: unknown[]) =>
    new Promise((resolve) => calls.push({ method, args, resolve }));

vi.mock('../bridge/methods.ts', () => ({
  StorageService: {
    LoadSavedSqlLibrary: call('load'),
    ReplaceSavedSqlLibrary: call('replace'),
    SaveSavedSqlFile: call('saveFile'),
    DeleteSavedSqlFile: call('delete'),
  },
}));

const { scriptsStores } = await import('./scriptsStore.ts');
const { initI18n } = await import('../i18n/index.ts');
await initI18n('en');

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const pending = () => calls.map((entry) => entry.method);

async function answerNext(value?: unknown) {
  await settle();
  const next = calls.shift();
  if (!next) throw new Error('no call waiting');
  next.resolve(value);
  await settle();
  return next;
}

let project = 0;
beforeEach(() => {
  calls.length = 0;
  project += 1;
});

describe('scripts store', () => {
  it('sends library writes one at a time, in the order of the changes', async () => {
    const store = scriptsStores.get(`p${project}`).getState();
    const folder = store.createScriptFolder('A');
    store.renameScriptFolder(folder?.id ?? '', 'B');
    const save = store.saveScriptToStorage('s1', 'one', 'select 1', folder?.id);
    await settle();
    // Only the first write is on its way; the others wait for it.
    expect(pending()).toStrictEqual(['replace']);
    const first = await answerNext();
    expect((first.args[1] as { folders: { name: string }[] }).folders.map((f) => f.name)).toStrictEqual(['A']);
    const second = await answerNext();
    expect((second.args[1] as { folders: { name: string }[] }).folders.map((f) => f.name)).toStrictEqual(['B']);
    const third = await answerNext();
    expect(third.method).toBe('saveFile');
    expect(third.args[0]).toMatchObject({ id: 's1', name: 'one.sql', folderId: folder?.id, sqlText: 'select 1', sqlLoaded: true, databaseName: '' });
    await save;
  });

  it('reloads only after the writes still on their way', async () => {
    const id = `p${project}`;
    const store = scriptsStores.get(id).getState();
    store.createScriptFolder('');
    expect(scriptsStores.get(id).getState().scriptFolders.map((folder) => folder.name)).toStrictEqual(['New folder']);
    const loaded = store.ensureLoaded();
    await settle();
    expect(pending()).toStrictEqual(['replace']);
    await answerNext();
    expect(pending()).toStrictEqual(['load']);
    await answerNext({ folders: [], files: [{ id: 'x', connectionId: id, name: 'x', databaseName: '', sqlText: 'q', sqlLoaded: true, orderIndex: 0, createdAt: 1, updatedAt: 1 }] });
    await loaded;
    expect(scriptsStores.get(id).getState()).toMatchObject({ loaded: true, savedScripts: [{ id: 'x', name: 'x.sql', query: 'q' }] });
  });

  it('keeps a script in its folder when saved without one, and appends new scripts', async () => {
    const id = `p${project}`;
    const store = scriptsStores.get(id).getState();
    const folder = store.createScriptFolder('F');
    const first = store.saveScriptToStorage('a', 'a', '1', folder?.id);
    const second = store.saveScriptToStorage('b', 'b.SQL', '2');
    const third = store.saveScriptToStorage('a', 'renamed', '3');
    for (let i = 0; i < 4; i++) await answerNext();
    await Promise.all([first, second, third]);
    expect(scriptsStores.get(id).getState().savedScripts.map((script) => [script.id, script.name, script.query, script.folderId ?? ''])).toStrictEqual([
      ['a', 'renamed.sql', '3', folder?.id],
      ['b', 'b.SQL', '2', ''],
    ]);
  });
});

describe('open tabs of saved scripts', () => {
  it('take the name the library has when it loads', async () => {
    const { workspaceTabsStores } = await import('../shell/workspace/workspaceTabsStore.ts');
    const id = `p${project}`;
    workspaceTabsStores.get(id).getState().setTabs([
      { id: 's1', type: 'script', name: 'answer.sql', dbName: 'db', query: 'SELECT 42', isPersisted: true },
      { id: 's2', type: 'script', name: 'Untitled-2.sql', dbName: 'db', query: 'SELECT 1' },
    ]);
    const loading = scriptsStores.get(id).getState().ensureLoaded();
    await answerNext({ folders: [], files: [
      { id: 's1', name: 'the answer.sql', folderId: '', sqlText: 'SELECT 42' },
      { id: 's2', name: 'other.sql', folderId: '', sqlText: 'SELECT 2' },
    ] });
    await loading;
    const names = workspaceTabsStores.get(id).getState().tabs.map((tab) => [tab.id, tab.name]);
    expect(names).toStrictEqual([['s1', 'the answer.sql'], ['s2', 'Untitled-2.sql']]);
  });
});
