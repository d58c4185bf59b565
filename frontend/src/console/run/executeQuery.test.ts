// The run loop against a scripted ExecuteQuery: what is sent, what the result tab shows, what
// history records, and what stop and a newer run do.

import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { CancelError, type CancellablePromise } from '../../bridge/client.ts';
import type { QueryResult } from '../../bridge/records.ts';
import { initI18n } from '../../i18n/index.ts';
import { tablesStores } from '../../shell/workspace/projectStores.ts';
import { workspaceTabsStores } from '../../shell/workspace/workspaceTabsStore.ts';

interface Call {
  sql: string;
  resolve(result: Partial<QueryResult>): void;
  reject(error: unknown): void;
  cancelled: boolean;
}

const calls: Call[] = [];

vi.mock('../../bridge/methods.ts', () => ({
  DBService: {
    ExecuteQuery: (_connectionId: string, sql: string): CancellablePromise<QueryResult> => {
      let call!: Call;
      const promise = new Promise<QueryResult>((resolve, reject) => {
        call = {
          sql,
          cancelled: false,
          resolve: (partial) => resolve({ rowsTruncated: false, columns: [], columnTypes: {}, rows: [], error: '', warning: '', time: 0, rowsAffected: 0, isExec: false, ...partial }),
          reject,
        };
      }) as CancellablePromise<QueryResult>;
      promise.cancel = (reason) => {
        call.cancelled = true;
        call.reject(new CancelError(reason));
      };
      calls.push(call);
      return promise;
    },
  },
  StorageService: { SaveHistoryEntry: () => Promise.resolve() },
}));

const { executeQueryForTab, applyScriptLimit, stopTableExecution } = await import('./executeQuery.ts');

const PROJECT = 'conn_db';
const TAB = 'script-1';
const store = () => workspaceTabsStores.get(PROJECT).getState();
const resultTabs = () => store().tabs[0]?.resultTabs ?? [];
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const rows = (...values: number[]) => ({ columns: ['v'], rows: values.map((value) => [value]) });

async function answer(index: number, result: Partial<QueryResult>) {
  await vi.waitFor(() => expect(calls.length).toBeGreaterThan(index));
  calls[index]!.resolve(result);
  await settle();
}

beforeAll(async () => {
  await initI18n('en');
});

beforeEach(() => {
  calls.length = 0;
  store().setTabs([{ id: TAB, type: 'script', name: 'Untitled-1.sql', dbName: '', query: '' }]);
  store().setSqlHistory([], true);
});

describe('a console run', () => {
  it('stops at an error: the third statement is never sent and history has the first two', async () => {
    const run = executeQueryForTab(PROJECT, TAB, 'SELECT 1;\nSELECT nope;\nSELECT 3;');
    await answer(0, rows(1));
    await answer(1, { error: "Unknown column 'nope'" });
    await run;
    expect(calls.map((call) => call.sql)).toStrictEqual(['SELECT 1\nLIMIT 200;', 'SELECT nope\nLIMIT 200;']);
    expect(resultTabs()).toMatchObject([{ name: 'Result 1', status: "Error: Unknown column 'nope'", isError: true, isExecuting: false, result: null }]);
    expect(store().sqlHistory.map((entry) => [entry.query, entry.status, entry.rows])).toStrictEqual([
      ['SELECT nope\nLIMIT 200;', 'error', 0],
      ['SELECT 1\nLIMIT 200;', 'success', 1],
    ]);
  });

  it('stopped during the second of three: the first result stays, no error, no history for the stopped one', async () => {
    const run = executeQueryForTab(PROJECT, TAB, 'SELECT 1;\nSELECT SLEEP(9);\nSELECT 3;');
    await answer(0, rows(1));
    await vi.waitFor(() => expect(calls).toHaveLength(2));
    stopTableExecution(PROJECT, TAB);
    await run;
    expect(calls[1]!.cancelled).toBe(true);
    expect(calls).toHaveLength(2);
    expect(resultTabs()[0]).toMatchObject({ status: 'Stopped by user', isError: false, isExecuting: false, result: rows(1) });
    expect(store().tabs[0]?.isExecuting).toBe(false);
    expect(store().sqlHistory.map((entry) => entry.query)).toStrictEqual(['SELECT 1\nLIMIT 200;']);
  });

  it('a newer run of the tab makes the older one write nothing more', async () => {
    const older = executeQueryForTab(PROJECT, TAB, 'SELECT 1');
    const newer = executeQueryForTab(PROJECT, TAB, 'SELECT 2');
    await answer(1, rows(2));
    await answer(0, rows(1));
    await Promise.all([older, newer]);
    const [first, second] = resultTabs();
    expect(first).toMatchObject({ name: 'Result 1', isExecuting: true, result: null });
    expect(second).toMatchObject({ name: 'Result 2', isExecuting: false, result: rows(2) });
  });

  it('shows the rows before their column lookup; a limit change re-runs into the same tab with that limit', async () => {
    tablesStores.get(PROJECT).getState().setSelectedDb('shop');
    const first = executeQueryForTab(PROJECT, TAB, 'SELECT v FROM t');
    await answer(0, rows(1, 2));
    // The rows are on screen before the column lookup answers.
    await vi.waitFor(() => expect(calls.length).toBe(2));
    expect(resultTabs()[0]).toMatchObject({ isExecuting: false, result: rows(1, 2), columnDetails: {} });
    await answer(1, { columns: ['Field', 'Type', 'Null'], rows: [['v', 'int', 'YES']] });
    await first;
    const [tab] = resultTabs();
    expect(tab).toMatchObject({ columnDetails: { v: 'int NULL' }, resultQuery: 'SELECT v FROM t' });
    const rerun = applyScriptLimit(PROJECT, TAB, tab!.id, 1.7);
    await answer(2, rows(1));
    await answer(3, { error: 'no such table' });
    await rerun;
    expect(calls.map((call) => call.sql)).toStrictEqual([
      'SELECT v FROM t\nLIMIT 200;',
      'SHOW FULL COLUMNS FROM `shop`.`t`;',
      'SELECT v FROM t\nLIMIT 1;',
      'SHOW FULL COLUMNS FROM `shop`.`t`;',
    ]);
    expect(resultTabs()).toMatchObject([{ id: tab!.id, name: 'Result 1', limit: 1, status: expect.stringMatching(/^Read 1 rows in \d+ms \(more data may be available\)$/), columnDetails: {} }]);
  });
});
