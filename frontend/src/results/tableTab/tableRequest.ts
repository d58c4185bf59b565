// Sends a table tab's statement through the tab runner (Stop and closing the tab cancel it, the
// answer goes into history) and reports how long it took.

import type { QueryResult } from '../../bridge/records.ts';
import { runTabQuery } from '../../console/run/runners.ts';

export interface TimedResult {
  result: QueryResult;
  ms: number;
}

export function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export async function runTableRequest(projectId: string, tabId: string, sql: string): Promise<TimedResult> {
  const started = performance.now();
  const result = await runTabQuery(tabId, projectId, sql);
  return { result, ms: Math.round(performance.now() - started) };
}
