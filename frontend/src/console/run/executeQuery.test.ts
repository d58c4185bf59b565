// The console run loop against a scripted backend: what is sent to the console's session and
// to the pool, what the result tabs show, what history records, and what stop and a second run
// do.

import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { CancelError, type CancellablePromise } from '../../bridge/client.ts';
import type { ConsoleResult, QueryResult } from '../../bridge/records.ts';
import { initI18n } from '../../i18n/index.ts';
import { tablesStores } from '../../shell/workspace/projectStores.ts';
import { workspaceTabsStores } from '../../shell/workspace/workspaceTabsStore.ts';

interface Call {
  kind: 'console' | 'pool';
  sql: string;
  resolve(result: Partial<ConsoleResult> | Partial<QueryResult>): void;
  reject(error: unknown): void;
  cancelled: boolean;
}

const calls: Call[] = [];

function scripted<T>(kind: Call['kind'], sql: string, complete: (partial: object) => T): CancellablePromise<T> {
  let call!: Call;
  const promise = new Promise<T>((resolve, reject) => {
    call = { kind, sql, cancelled: false, resolve: (partial) => resolve(complete(partial)), reject };
  }) as CancellablePromise<T>;
  promise.cancel = (reason) => {
    call.cancelled = true;
    call.reject(new CancelError(reason));
  };
  calls.push(call);
  return promise;
}

const queryResult = (partial: object): QueryResult => ({ rowsTruncated: false, columns: [], columnTypes: {}, rows: [], error: '', warning: '', time: 0, rowsAffected: 0, isExec: false, ...partial });

vi.mock('../../bridge/methods.ts', () => ({
  DBService: {
    ExecuteQuery: (_connectionId: string, sql: string) => scripted('pool', sql, queryResult),
    ExecuteConsoleQuery: (_connectionId: string, _consoleId: string, sql: string) =>
      scripted('console', sql, (partial): ConsoleResult => ({ results: [], rowsAffected: 0, isExec: false, error: '', open: true, inTransaction: false, autocommit: true, ...partial })),
    GetConsoleState: () => Promise.resolve({ open: true, inTransaction: false, autocommit: true }),
  },
  StorageService: { SaveHistoryEntry: () => Promise.resolve() },
}));

const { executeQueryForTab, applyScriptLimit, stopTableExecution } = await import('./executeQuery.ts');

const PROJECT = 'conn_db';
const TAB = 'script-1';
const store = () => workspaceTabsStores.get(PROJECT).getState();
const resultTabs = () => store().tabs[0]?.resultTabs ?? [];
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const rows = (...values: number[]) => queryResult({ columns: ['v'], rows: values.map((value) => [value]) });
const sets = (...results: QueryResult[]) => ({ results });

async function answer(index: number, result: object) {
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
  it('stops at an error: the third statement is never sent, the first result stays, history has the first two', async () => {
    const run = executeQueryForTab(PROJECT, TAB, 'SELECT 1;\nSELECT nope;\nSELECT 3;');
    await answer(0, sets(rows(1)));
    await answer(1, { error: "Unknown column 'nope'" });
    await run;
    expect(calls.map((call) => [call.kind, call.sql])).toStrictEqual([
      ['console', 'SELECT 1\nLIMIT 200;'],
      ['console', 'SELECT nope\nLIMIT 200;'],
    ]);
    expect(resultTabs()).toMatchObject([
      { name: 'SELECT 1', result: rows(1), isError: false, isExecuting: false },
      { name: 'SELECT nope', status: "Statement 2 of 3 (line 2): Unknown column 'nope'", isError: true, isExecuting: false, result: null },
    ]);
    expect(store().sqlHistory.map((entry) => [entry.query, entry.status, entry.rows])).toStrictEqual([
      ['SELECT nope\nLIMIT 200;', 'error', 0],
      ['SELECT 1\nLIMIT 200;', 'success', 1],
    ]);
  });

  it('gives every row set its own tab and sums the other statements up', async () => {
    const run = executeQueryForTab(PROJECT, TAB, "SET @a = 1;\nCALL p();\nUPDATE t SET v = 1");
    await answer(0, {});
    await answer(1, { ...sets(rows(1), rows(2, 3)), rowsAffected: 0 });
    await answer(2, { rowsAffected: 3, isExec: true });
    await run;
    expect(resultTabs().map((tab) => [tab.name, tab.result?.rows])).toStrictEqual([
      ['CALL p() (1)', [[1]]],
      ['CALL p() (2)', [[2], [3]]],
    ]);
    expect(resultTabs().every((tab) => !tab.isExecuting)).toBe(true);

    // Without any rows the run's one tab lists every statement.
    const writes = executeQueryForTab(PROJECT, TAB, 'DELETE FROM t;\nSET @b = 2');
    await answer(3, { rowsAffected: 2 });
    await answer(4, {});
    await writes;
    const last = resultTabs().at(-1);
    expect(last?.status).toMatch(/^Executed 2 statements in \d+ms$/);
    expect(last?.runSummary).toStrictEqual([expect.stringMatching(/^1\. DELETE FROM t: 2 rows affected in \d+ms$/), expect.stringMatching(/^2\. SET @b = 2: 0 rows affected in \d+ms$/)]);
  });

  it('stopped during the second of three: the first result stays, no error, no history for the stopped one', async () => {
    const run = executeQueryForTab(PROJECT, TAB, 'SELECT 1;\nSELECT SLEEP(9);\nSELECT 3;');
    await answer(0, sets(rows(1)));
    await vi.waitFor(() => expect(calls).toHaveLength(2));
    stopTableExecution(PROJECT, TAB);
    await run;
    expect(calls[1]!.cancelled).toBe(true);
    expect(calls).toHaveLength(2);
    expect(resultTabs()[0]).toMatchObject({ status: 'Stopped by user', isError: false, isExecuting: false, result: rows(1) });
    expect(store().tabs[0]?.isExecuting).toBe(false);
    expect(store().sqlHistory.map((entry) => entry.query)).toStrictEqual(['SELECT 1\nLIMIT 200;']);
  });

  it('a run started while another runs waits for it, visibly, then runs on the same session', async () => {
    const older = executeQueryForTab(PROJECT, TAB, 'SELECT 1');
    const newer = executeQueryForTab(PROJECT, TAB, 'SELECT 2');
    await vi.waitFor(() => expect(calls).toHaveLength(1));
    expect(resultTabs()[1]).toMatchObject({ status: 'Waiting for the running statements to finish...', isExecuting: true });
    await answer(0, sets(rows(1)));
    await answer(1, sets(rows(2)));
    await Promise.all([older, newer]);
    expect(resultTabs()).toMatchObject([
      { isExecuting: false, result: rows(1) },
      { isExecuting: false, result: rows(2) },
    ]);

    // Stop ends the running run and the one waiting behind it.
    const running = executeQueryForTab(PROJECT, TAB, 'SELECT SLEEP(9)');
    const waiting = executeQueryForTab(PROJECT, TAB, 'SELECT 4');
    await vi.waitFor(() => expect(calls).toHaveLength(3));
    stopTableExecution(PROJECT, TAB);
    await Promise.all([running, waiting]);
    expect(calls).toHaveLength(3);
    expect(resultTabs().slice(2)).toMatchObject([
      { status: 'Stopped by user', isExecuting: false },
      { status: 'Stopped by user', isExecuting: false },
    ]);
  });

  it('shows the rows before their column lookup; a limit change re-runs into the same tab with that limit', async () => {
    tablesStores.get(PROJECT).getState().setSelectedDb('shop');
    const first = executeQueryForTab(PROJECT, TAB, 'SELECT v FROM t');
    await answer(0, sets(rows(1, 2)));
    // The rows are on screen before the column lookup answers.
    await vi.waitFor(() => expect(calls.length).toBe(2));
    expect(resultTabs()[0]).toMatchObject({ isExecuting: false, result: rows(1, 2), columnDetails: {} });
    await answer(1, { columns: ['Field', 'Type', 'Null'], rows: [['v', 'int', 'YES']] });
    await first;
    const [tab] = resultTabs();
    expect(tab).toMatchObject({ columnDetails: { v: 'int NULL' }, resultQuery: 'SELECT v FROM t' });
    const rerun = applyScriptLimit(PROJECT, TAB, tab!.id, 1.7);
    await answer(2, sets(rows(1)));
    await answer(3, { error: 'no such table' });
    await rerun;
    expect(calls.map((call) => [call.kind, call.sql])).toStrictEqual([
      ['console', 'SELECT v FROM t\nLIMIT 200;'],
      ['pool', 'SHOW FULL COLUMNS FROM `shop`.`t`;'],
      ['console', 'SELECT v FROM t\nLIMIT 1;'],
      ['pool', 'SHOW FULL COLUMNS FROM `shop`.`t`;'],
    ]);
    expect(resultTabs()).toMatchObject([{ id: tab!.id, name: 'SELECT v FROM t', limit: 1, status: expect.stringMatching(/^Read 1 rows in \d+ms \(more data may be available\)$/), columnDetails: {} }]);
  });
});
