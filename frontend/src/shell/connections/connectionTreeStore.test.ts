// Database-list loading of the tree. The backend call is replaced (it cannot run inside
// vitest); the browser tests list real databases.

import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CancellablePromise } from '../../bridge/client.ts';
import { DBService } from '../../bridge/methods.ts';
import type { ConnectionConfig } from '../../bridge/records.ts';
import { initI18n } from '../../i18n/index.ts';
import { useToastStore } from '../../ui/toastStore.ts';
import { useRootStore } from '../workspace/rootStore.ts';
import { newConnectionDraft } from './connectionRecord.ts';
import { useConnectionTreeStore } from './connectionTreeStore.ts';

const prod: ConnectionConfig = { ...newConnectionDraft('prod'), id: '1700000000000', sshPort: '' };
const unnamed: ConnectionConfig = { ...newConnectionDraft(''), id: '1700000000001', user: 'app', host: 'db', port: '3307' };

const tree = () => useConnectionTreeStore.getState();
const initialTree = useConnectionTreeStore.getState();
const initialToast = useToastStore.getState();

function deferred<T>() {
  let resolve: (value: T) => void = () => {};
  let reject: (error: unknown) => void = () => {};
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise: Object.assign(promise, { cancel: () => {} }) as CancellablePromise<T>, resolve, reject };
}

beforeAll(async () => {
  await initI18n('en');
});

beforeEach(() => {
  useRootStore.setState({ connections: [prod, unnamed], projects: [], activeProjectId: null });
  useConnectionTreeStore.setState(initialTree, true);
});

afterEach(() => {
  vi.restoreAllMocks();
  useToastStore.setState(initialToast, true);
});

describe('loading a database list', () => {
  it('expanding marks the connection loading, then caches the answer', async () => {
    const call = deferred<string[]>();
    const fetch = vi.spyOn(DBService, 'FetchAvailableDatabases').mockReturnValue(call.promise);
    const expanding = tree().expand(prod.id);
    expect(tree().expanded.has(prod.id)).toBe(true);
    expect(tree().refreshing.has(prod.id)).toBe(true);
    expect(fetch.mock.calls[0]?.[0]).toMatchObject({ id: prod.id, baseConnId: prod.id, dbname: '', sshPort: '22' });
    call.resolve(['b', 'a']);
    await expanding;
    expect(tree().databases[prod.id]).toEqual(['b', 'a']);
    expect(tree().refreshing.has(prod.id)).toBe(false);
  });

  it.each<[string, ConnectionConfig, string[] | undefined, string, string[]]>([
    ['first load of a named connection', prod, undefined, 'Cannot connect to prod\nAccess denied', []],
    ['an unnamed connection, keeping the old list', unnamed, ['kept'], 'Cannot connect to app@db:3307\nAccess denied', ['kept']],
  ])('a failure (%s) toasts for 8 seconds', async (_label, connection, cached, toast, after) => {
    const show = vi.fn();
    useToastStore.setState({ show });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    if (cached) useConnectionTreeStore.setState({ databases: { [connection.id]: cached } });
    vi.spyOn(DBService, 'FetchAvailableDatabases').mockImplementation(() =>
      Object.assign(Promise.reject(new Error('Access denied')), { cancel: () => {} }),
    );
    await tree().refresh(connection.id);
    expect(show).toHaveBeenCalledWith(toast, 8000);
    expect(tree().databases[connection.id]).toEqual(after);
    expect(tree().refreshing.size).toBe(0);
  });

  it('the later request wins when two overlap', async () => {
    const first = deferred<string[]>();
    const second = deferred<string[]>();
    vi.spyOn(DBService, 'FetchAvailableDatabases').mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const one = tree().expand(prod.id);
    tree().collapse(prod.id);
    const two = tree().expand(prod.id);
    second.resolve(['new']);
    await two;
    first.resolve(['old']);
    await one;
    expect(tree().databases[prod.id]).toEqual(['new']);
    expect(tree().refreshing.has(prod.id)).toBe(false);
  });

  it('refresh does nothing while the list is loading', async () => {
    const call = deferred<string[]>();
    const fetch = vi.spyOn(DBService, 'FetchAvailableDatabases').mockReturnValue(call.promise);
    const expanding = tree().expand(prod.id);
    await tree().refresh(prod.id);
    expect(fetch).toHaveBeenCalledTimes(1);
    call.resolve([]);
    await expanding;
  });
});

describe('forgetting', () => {
  it('forgets one cached database, or the whole connection', () => {
    useConnectionTreeStore.setState({ databases: { [prod.id]: ['a', 'b'] }, expanded: new Set([prod.id]) });
    tree().forgetCachedDatabase(prod.id, 'a');
    expect(tree().databases[prod.id]).toEqual(['b']);
    tree().forgetConnection(prod.id);
    expect(tree().databases[prod.id]).toBeUndefined();
    expect(tree().expanded.has(prod.id)).toBe(false);
  });
});
