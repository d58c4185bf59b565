// The status line of a run: progress while it goes, and the summary once it ends.

import type { QueryResult } from '../../bridge/records.ts';

export type Translate = (key: StatusKey, values?: Record<string, string | number>) => string;

export type StatusKey =
  | 'query.executingProgress'
  | 'query.stoppedByUser'
  | 'query.errorPrefix'
  | 'query.statementsExecuted'
  | 'query.rowsAffectedOnly'
  | 'query.rowsAffected'
  | 'query.rowsReadMaybeMore'
  | 'query.rowsRead';

export function progressStatus(t: Translate, current: number, total: number): string {
  return t('query.executingProgress', { current, total });
}

export interface RunSummary {
  stopped: boolean;
  /** The answer of the last statement that ran (an error answer included), if any. */
  last: Pick<QueryResult, 'error' | 'isExec' | 'rowsAffected' | 'rows'> | null;
  statementCount: number;
  totalMs: number;
  /** A LIMIT was added to the last statement sent. */
  limitApplied: boolean;
  /** The normalised limit of the last statement sent. */
  limit: number;
}

function readText(t: Translate, summary: RunSummary, rows: number, ms: number): string {
  if (summary.limitApplied && rows >= summary.limit) return t('query.rowsReadMaybeMore', { count: rows, ms });
  return t('query.rowsRead', { count: rows, ms });
}

export function finalStatus(t: Translate, summary: RunSummary): string {
  if (summary.stopped) return t('query.stoppedByUser');
  const last = summary.last;
  if (last?.error) return t('query.errorPrefix', { message: last.error });
  const ms = Math.round(summary.totalMs);
  const rows = last?.rows.length ?? 0;
  const affected = last?.rowsAffected ?? 0;
  if (summary.statementCount > 1) {
    const lastText = last?.isExec ? t('query.rowsAffectedOnly', { count: affected }) : readText(t, summary, rows, ms);
    return t('query.statementsExecuted', { count: summary.statementCount, ms, summary: lastText });
  }
  if (last?.isExec) return t('query.rowsAffected', { count: affected, ms });
  return readText(t, summary, rows, ms);
}
