// The per-project list of statements sent to the server: loaded once from the store, newest first,
// appended after every request, saved without waiting.

import { StorageService } from '../../bridge/methods.ts';
import type { HistoryEntryRecord } from '../../bridge/records.ts';
import { workspaceTabsStores } from '../workspace/workspaceTabsStore.ts';

export const SQL_HISTORY_LIMIT = 100;

/** What a runner reports about one finished request. */
export interface SqlHistoryRun {
  query: string;
  db: string;
  status: 'success' | 'error';
  rows: number;
  timeMs: number;
  remarks: string;
}

function newEntryId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const digits = Array.from({ length: 12 }, () => Math.floor(Math.random() * 16).toString(16)).join('');
  return `${Date.now()}-${digits}`;
}

/** Puts a run at the front, dropping older entries of the same text and status. */
export function withHistoryEntry(list: readonly HistoryEntryRecord[], entry: HistoryEntryRecord): HistoryEntryRecord[] {
  const rest = list.filter((old) => !(old.query === entry.query && old.status === entry.status));
  return [entry, ...rest].slice(0, SQL_HISTORY_LIMIT);
}

export function addSqlToHistory(projectId: string, run: SqlHistoryRun, now: number = Date.now()): void {
  const query = run.query.trim();
  if (!query || !projectId) return;
  const entry: HistoryEntryRecord = {
    id: newEntryId(),
    connectionId: projectId,
    query,
    timestamp: now,
    db: run.db,
    status: run.status,
    rows: run.status === 'success' ? run.rows : 0,
    timeMs: Math.round(run.timeMs),
    remarks: run.status === 'error' ? run.remarks : '',
  };
  const store = workspaceTabsStores.get(projectId).getState();
  store.setSqlHistory(withHistoryEntry(store.sqlHistory, entry), store.sqlHistoryLoaded);
  StorageService.SaveHistoryEntry(entry).catch((error: unknown) => console.error('Failed to save SQL history', error));
}

export async function ensureSqlHistoryLoaded(projectId: string): Promise<void> {
  if (!projectId) return;
  const store = workspaceTabsStores.get(projectId);
  if (store.getState().sqlHistoryLoaded) return;
  store.getState().setSqlHistory(store.getState().sqlHistory, true);
  try {
    const stored = await StorageService.LoadHistoryEntries(projectId, SQL_HISTORY_LIMIT, 0);
    const loaded = stored.map((entry) => ({ ...entry, status: entry.status === 'success' ? 'success' : 'error' }));
    // Runs that finished while the store answered stay in front.
    const current = store.getState().sqlHistory;
    const seen = new Set(current.map((entry) => entry.id));
    const merged = [...current, ...loaded.filter((entry) => !seen.has(entry.id))].slice(0, SQL_HISTORY_LIMIT);
    store.getState().setSqlHistory(merged, true);
  } catch (error) {
    console.error('Failed to load SQL history', error);
  }
}
