// Ordering of a table tab's answers. The bridge is the one thing replaced here: the test needs
// to decide when each answer arrives; what reaches a real server is covered by the browser tests.

import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { QueryResult } from '../../bridge/records.ts';
import { initI18n } from '../../i18n/index.ts';
import { workspaceTabsStores } from '../../shell/workspace/workspaceTabsStore.ts';

interface Pending {
  sql: string;
  resolve(result: QueryResult): void;
  cancelled: boolean;
}
const sent: Pending[] = [];

vi.mock('../../bridge/methods.ts', () => ({
  DBService: {
    ExecuteQuery: (_session: string, sql: string) => {
      let resolve!: (result: QueryResult) => void;
      let reject!: (error: Error) => void;
      const promise = new Promise<QueryResult>((ok, fail) => {
        resolve = ok;
        reject = fail;
      }) as Promise<QueryResult> & { cancel(): void };
      const entry: Pending = { sql, resolve, cancelled: false };
      promise.cancel = () => {
        entry.cancelled = true;
        const error = new Error('Promise cancelled.');
        error.name = 'CancelError';
        reject(error);
      };
      sent.push(entry);
      return promise;
    },
  },
  StorageService: {
    SaveHistoryEntry: () => Promise.resolve(),
    RememberWhereFilterHistory: () => Promise.resolve(),
    LoadWhereFilterHistory: () => Promise.resolve([]),
  },
}));

const { requeryTable, stopTableExecution, applyTableFilter } = await import('./tableTabActions.ts');
const { whereHistoryStores } = await import('../filter/whereHistoryStore.ts');

const rows = (count: number): QueryResult => ({
  columns: ['id'],
  columnTypes: { id: 'INT' },
  rows: Array.from({ length: count }, (_, i) => [i]),
  rowsTruncated: false,
  error: '',
  warning: '',
  time: 0,
  rowsAffected: 0,
  isExec: false,
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function openTab(projectId: string) {
  const store = workspaceTabsStores.get(projectId).getState();
  const id = `table-${projectId}-db-t`;
  store.setTabs([{ id, type: 'table', name: 't', dbName: 'db', tableName: 't', query: '', filter: '', limit: 50 }]);
  return { id, tab: () => workspaceTabsStores.get(projectId).getState().tabs[0] };
}

beforeAll(() => initI18n('en'));

describe('table tab answers', () => {
  it('applies only the latest request of a tab', async () => {
    const { id, tab } = openTab('p1');
    void requeryTable('p1', id, { filter: 'a = 1', limit: 50 });
    void requeryTable('p1', id, { filter: 'a = 2', limit: 50 });
    const [older, newer] = sent.slice(-2);
    expect(newer?.sql).toBe('SELECT * FROM `db`.`t` WHERE a = 2 LIMIT 50;');
    newer?.resolve(rows(2));
    await settle();
    older?.resolve(rows(7));
    await settle();
    expect(tab()).toMatchObject({ filter: 'a = 2', isExecuting: false, isError: false });
    expect(tab()?.result?.rows).toHaveLength(2);
    expect(tab()?.status).toMatch(/^Read 2 rows in \d+ms$/);
  });

  it.each([
    [50, 'Read 50 rows in'],
    [3, 'Read 3 rows in'],
  ])('a page of %i rows at limit 50 reads %j', async (count, status) => {
    const { id, tab } = openTab('p2');
    void requeryTable('p2', id, { filter: '', limit: 50 });
    sent.at(-1)?.resolve(rows(count));
    await settle();
    expect(tab()?.status?.startsWith(status)).toBe(true);
    expect(tab()?.status?.includes('(more data may be available)')).toBe(count === 50);
  });

  it('shows a server error without rows', async () => {
    const { id, tab } = openTab('p3');
    void requeryTable('p3', id, { filter: 'nope', limit: 50 });
    sent.at(-1)?.resolve({ ...rows(0), error: "Unknown column 'nope'" });
    await settle();
    expect(tab()).toMatchObject({ result: null, isError: true, isExecuting: false, status: "Error: Unknown column 'nope'" });
  });

  it('stops the running request and keeps the stop status', async () => {
    const { id, tab } = openTab('p4');
    void requeryTable('p4', id, { filter: 'SLEEP(9) = 0', limit: 50 });
    const running = sent.at(-1);
    stopTableExecution('p4', id);
    await settle();
    expect(running?.cancelled).toBe(true);
    expect(tab()).toMatchObject({ isExecuting: false, isError: false, status: 'Stopped by user' });
    expect(workspaceTabsStores.get('p4').getState().runningQueries[id]).toBeUndefined();
  });

  it('remembers an applied filter and sorts by its first ORDER BY item', async () => {
    const { id, tab } = openTab('p5');
    void applyTableFilter('p5', id, 'ID = 1 ORDER BY `name` DESC, id', null);
    expect(whereHistoryStores.get('p5').getState().history['db.t']).toStrictEqual(['ID = 1 ORDER BY `name` DESC, id']);
    expect(sent.at(-1)?.sql).toBe('SELECT * FROM `db`.`t` WHERE ID = 1 ORDER BY `name` DESC, id LIMIT 50;');
    expect(tab()).toMatchObject({ sortColumn: 'name', sortDirection: 'desc', limit: 50 });
  });
});
