import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ConnectionConfig } from '../bridge/records.ts';

// Backend calls answered by hand, so a choice can be held "opening" while others arrive.
const calls: { method: string; args: unknown[]; resolve(value?: unknown): void; reject(error: unknown): void }[] = [];
const call =
  (method: string) =>
  (...args: unknown[]) =>
    new Promise((resolve, reject) => calls.push({ method, args, resolve, reject }));

vi.mock('../bridge/methods.ts', () => ({
  DBService: {
    Connect: call('connect'),
    GetSessionTls: async () => ({}),
    GetDatabases: call('databases'),
    GetTables: call('tables'),
  },
  StorageService: { SaveConnections: async () => undefined, LoadSavedSqlLibrary: async () => ({ folders: [], files: [] }) },
}));

const { useRootStore } = await import('../shell/workspace/rootStore.ts');
const { tablesStores } = await import('../shell/workspace/projectStores.ts');
const { openChoice } = await import('./openChoice.ts');
const { openSearchPalette, patchSearch, searchStateOf } = await import('./paletteStore.ts');
const { endSession, setQuery, startSession, SEARCH_DELAY_MS } = await import('./searchSession.ts');
const { initI18n } = await import('../i18n/index.ts');
await initI18n('en');

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function connection(id: string, fields: Partial<ConnectionConfig> = {}): ConnectionConfig {
  return { id, name: id, host: 'h', port: '3306', user: 'u', password: '', dbname: 'shop', useSsh: false, sshHost: '', sshPort: '22', sshUser: '', sshKeyPath: '', sshPassword: '', ...fields };
}

const PROJECT = 'main_shop';
const other = connection('other', { recentDatabases: { orders_archive: 1 } });

beforeEach(() => {
  calls.length = 0;
  useRootStore.setState({
    connections: [connection('main'), other],
    projects: [{ ...connection(PROJECT), baseConnId: 'main' }],
    activeProjectId: PROJECT,
    connecting: new Set(),
  });
  tablesStores.get(PROJECT).setState({ selectedDb: 'shop', dbTables: { shop: ['orders', 'users'] } });
  openSearchPalette(PROJECT);
});

afterEach(() => {
  endSession(PROJECT);
  vi.useRealTimers();
});

describe('opening a choice', () => {
  const archive = { type: 'database', name: 'orders_archive', schema: 'other', parent: 'other', connectionId: 'other', score: 1 } as const;
  const table = { type: 'table', name: 'users', schema: 'shop', parent: 'shop', score: 1 } as const;

  it('ignores other choices while one opens, and stays open with its results when it fails', async () => {
    patchSearch(PROJECT, { results: [archive, table] });
    void openChoice(PROJECT, archive);
    await settle();
    expect(searchStateOf(PROJECT)).toMatchObject({ openingKey: 'database:other:orders_archive', openingLabel: 'orders_archive · other' });
    await openChoice(PROJECT, table);
    expect(calls.map((entry) => entry.method)).toStrictEqual(['connect']);

    calls[0]?.reject(new Error('Access denied'));
    await settle();
    expect(searchStateOf(PROJECT)).toMatchObject({ open: true, openingKey: null, results: [archive, table] });
  });

  it('closes once the database opened as a project', async () => {
    const opened = openChoice(PROJECT, archive);
    await settle();
    calls[0]?.resolve();
    await opened;
    expect(searchStateOf(PROJECT)).toMatchObject({ open: false, query: '', results: [] });
    expect(useRootStore.getState().activeProjectId).toBe('other_orders_archive');
  });

  it('selects the database of a table first, then opens the table', async () => {
    tablesStores.get(PROJECT).setState({ selectedDb: 'crm' });
    const opened = openChoice(PROJECT, table);
    await settle();
    expect(tablesStores.get(PROJECT).getState().selectedDb).toBe('shop');
    await opened;
    expect(searchStateOf(PROJECT).open).toBe(false);
  });
});

describe('searching', () => {
  it('searches after the pause with the databases the server listed on opening', async () => {
    vi.useFakeTimers();
    void startSession(PROJECT);
    calls.find((entry) => entry.method === 'databases')?.resolve(['orders', 'ordinal']);
    await vi.advanceTimersByTimeAsync(0);
    setQuery(PROJECT, 'ord');
    expect(searchStateOf(PROJECT)).toMatchObject({ searching: true, results: [] });
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS);
    expect(searchStateOf(PROJECT).searching).toBe(false);
    expect(searchStateOf(PROJECT).results.map((result) => `${result.type}:${result.connectionId ?? result.parent}:${result.name}`)).toStrictEqual([
      'database:main:orders',
      'database:main:ordinal',
      'database:other:orders_archive',
      'table:shop:orders',
    ]);
    setQuery(PROJECT, 'o');
    expect(searchStateOf(PROJECT)).toMatchObject({ searching: false, results: [] });
  });

  it('searches without server databases when listing them failed', async () => {
    vi.useFakeTimers();
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    void startSession(PROJECT);
    calls.find((entry) => entry.method === 'databases')?.reject(new Error('gone'));
    await vi.advanceTimersByTimeAsync(0);
    expect(logged).toHaveBeenCalledWith('Failed to load databases for search', expect.any(Error));
    setQuery(PROJECT, 'ord');
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS);
    expect(searchStateOf(PROJECT).results.map((result) => result.name)).toStrictEqual(['orders_archive', 'orders']);
    logged.mockRestore();
  });

  it('searches again when the tables arrive after the query was typed', async () => {
    vi.useFakeTimers();
    tablesStores.get(PROJECT).setState({ dbTables: {} });
    void startSession(PROJECT);
    calls.find((entry) => entry.method === 'databases')?.resolve([]);
    await vi.advanceTimersByTimeAsync(0);
    setQuery(PROJECT, 'user');
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS);
    expect(searchStateOf(PROJECT).results).toStrictEqual([]);
    tablesStores.get(PROJECT).setState({ dbTables: { shop: ['orders', 'users'] } });
    expect(searchStateOf(PROJECT).results.map((result) => `${result.type}:${result.name}`)).toStrictEqual(['table:users']);
    endSession(PROJECT);
    tablesStores.get(PROJECT).setState({ dbTables: { shop: ['users', 'user_roles'] } });
    expect(searchStateOf(PROJECT).results.map((result) => result.name)).toStrictEqual(['users']);
  });
});
