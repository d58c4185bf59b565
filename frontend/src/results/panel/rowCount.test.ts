import { describe, expect, it } from 'vitest';
import type { QueryResult } from '../../bridge/records.ts';
import { runRowCount } from './rowCount.ts';
import type { ResultViewPatch } from './types.ts';

function answer(rows: QueryResult['rows'], error = ''): QueryResult {
  return { columns: ['total'], columnTypes: {}, rows, error, warning: '', time: 0, rowsAffected: 0, isExec: false, rowsTruncated: false };
}

function deferred() {
  let resolve!: (value: QueryResult) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<QueryResult>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const texts = { failed: (message: string) => `Failed: ${message}` };

describe('row count', () => {
  it('only the newest count of a view writes its answer', async () => {
    const patches: ResultViewPatch[] = [];
    const older = deferred();
    const newer = deferred();
    const first = runRowCount('script-total:v', 'q1', () => older.promise, (p) => patches.push(p), texts);
    const second = runRowCount('script-total:v', 'q2', () => newer.promise, (p) => patches.push(p), texts);
    newer.resolve(answer([[7]]));
    await second;
    older.resolve(answer([[99]]));
    await first;
    expect(patches.filter((p) => 'totalRows' in p)).toEqual([{ isLoadingTotalRows: false, totalRows: 7 }]);
  });

  it.each([
    ['an error result', () => Promise.resolve(answer([], 'boom')), 'Failed: boom'],
    ['a rejected call', () => Promise.reject(new Error('gone')), 'Failed: gone'],
  ])('%s turns the view into the error state', async (_, run, status) => {
    const patches: ResultViewPatch[] = [];
    await runRowCount(`table-total:${status}`, 'q', run, (p) => patches.push(p), texts);
    expect(patches.at(-1)).toEqual({ isLoadingTotalRows: false, isError: true, status });
  });
});
