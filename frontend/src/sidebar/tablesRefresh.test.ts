import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const order: string[] = [];
let answer: () => Promise<string[]> = () => Promise.resolve([]);

vi.mock('../bridge/methods.ts', () => ({
  DBService: {
    GetTables: (projectId: string, database: string) => {
      order.push(`GetTables ${projectId} ${database}`);
      return answer();
    },
  },
}));

const { tablesStores } = await import('../shell/workspace/projectStores.ts');
const { MIN_REFRESH_MS, onTablesRefreshed, refreshTables } = await import('./tablesRefresh.ts');

let project = 0;
let id = '';
beforeEach(() => {
  vi.useFakeTimers();
  order.length = 0;
  id = `p${++project}`;
  tablesStores.get(id).getState().setSelectedDb('shop');
});
afterEach(() => vi.useRealTimers());

describe('refreshTables', () => {
  it('tells listeners first, stores the new list and keeps the spinner for the minimum time', async () => {
    answer = () => Promise.resolve(['a', 'b']);
    const stop = onTablesRefreshed((projectId, database) => order.push(`listener ${projectId} ${database}`));
    const done = refreshTables(id);
    expect(tablesStores.get(id).getState().isRefreshingTables).toBe(true);
    await vi.advanceTimersByTimeAsync(MIN_REFRESH_MS - 1);
    expect(tablesStores.get(id).getState()).toMatchObject({ isRefreshingTables: true, dbTables: { shop: ['a', 'b'] }, tablesReloadTick: 1 });
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(tablesStores.get(id).getState().isRefreshingTables).toBe(false);
    expect(order).toStrictEqual([`listener ${id} shop`, `GetTables ${id} shop`]);
    stop();
  });

  it('keeps the old list when the fetch fails, and ends refreshing', async () => {
    tablesStores.get(id).getState().setDbTables('shop', ['old']);
    answer = () => Promise.reject(new Error('gone'));
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const done = refreshTables(id);
    await vi.advanceTimersByTimeAsync(MIN_REFRESH_MS);
    await done;
    expect(tablesStores.get(id).getState()).toMatchObject({ isRefreshingTables: false, dbTables: { shop: ['old'] }, tablesReloadTick: 0 });
    expect(logged).toHaveBeenCalledWith('Failed to refresh tables for shop', expect.any(Error));
    logged.mockRestore();
  });
});
