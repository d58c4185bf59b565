// Running a view's count statement; only the newest count of a view may write its answer.

import type { QueryResult } from '../../bridge/records.ts';
import { createLatestRequestGuard } from '../../ui/latestRequest.ts';
import { countFromResult } from './countQuery.ts';
import type { ResultViewPatch } from './types.ts';

const guard = createLatestRequestGuard();

export interface CountTexts {
  failed(message: string): string;
}

export function countKey(kind: 'console' | 'table', viewId: string): string {
  return `${kind === 'table' ? 'table-total:' : 'script-total:'}${viewId}`;
}

export async function runRowCount(
  key: string,
  sql: string,
  run: (sql: string) => Promise<QueryResult>,
  patch: (patch: ResultViewPatch) => void,
  texts: CountTexts,
): Promise<void> {
  const isLatest = guard.begin(key);
  patch({ isLoadingTotalRows: true });
  try {
    const answer = await run(sql);
    if (!isLatest()) return;
    if (answer.error) {
      patch({ isLoadingTotalRows: false, isError: true, status: texts.failed(answer.error) });
      return;
    }
    patch({ isLoadingTotalRows: false, totalRows: countFromResult(answer.rows) });
  } catch (error) {
    if (!isLatest()) return;
    patch({ isLoadingTotalRows: false, isError: true, status: texts.failed(error instanceof Error ? error.message : String(error)) });
  }
}

export function invalidateRowCount(key: string): void {
  guard.invalidate(key);
}
