// The client copy of the remembered WHERE conditions of one connection workspace. Changes
// show at once; the copy is replaced by a fresh load after every remember or forget.

import { StorageService } from '../../bridge/methods.ts';
import { createProjectStoreRegistry } from '../../shell/workspace/projectStoreRegistry.ts';
import { groupWhereHistory, historyKey, withCondition, withoutCondition, type WhereHistoryMap } from './whereHistory.ts';

export interface WhereHistoryState {
  history: WhereHistoryMap;
  isOpen: boolean;
  loaded: boolean;
  setOpen(open: boolean): void;
}

export const whereHistoryStores = createProjectStoreRegistry<WhereHistoryState>(() => (set) => ({
  history: {},
  isOpen: false,
  loaded: false,
  setOpen: (open) => set({ isOpen: open }),
}));

const loading = new Map<string, Promise<void>>();

async function reload(projectId: string): Promise<void> {
  const records = await StorageService.LoadWhereFilterHistory(projectId);
  whereHistoryStores.get(projectId).setState({ history: groupWhereHistory(records), loaded: true });
}

/** Loads the copy once per workspace. */
export function ensureWhereHistoryLoaded(projectId: string): Promise<void> {
  const store = whereHistoryStores.get(projectId);
  if (store.getState().loaded) return Promise.resolve();
  let pending = loading.get(projectId);
  if (!pending) {
    pending = reload(projectId)
      .catch((error: unknown) => console.error('Failed to load where filter history', error))
      .finally(() => loading.delete(projectId));
    loading.set(projectId, pending);
  }
  return pending;
}

export async function rememberWhereCondition(projectId: string, database: string, table: string, condition: string) {
  const trimmed = condition.trim();
  if (!trimmed) return;
  const store = whereHistoryStores.get(projectId);
  store.setState((state) => ({ history: withCondition(state.history, historyKey(database, table), trimmed) }));
  try {
    await StorageService.RememberWhereFilterHistory(projectId, database, table, trimmed);
    await reload(projectId);
  } catch (error) {
    console.error('Failed to save where filter history', error);
  }
}

export async function forgetWhereCondition(projectId: string, database: string, table: string, condition: string) {
  const store = whereHistoryStores.get(projectId);
  store.setState((state) => ({ history: withoutCondition(state.history, historyKey(database, table), condition) }));
  try {
    await StorageService.ForgetWhereFilterHistory(projectId, database, table, condition);
    await reload(projectId);
  } catch (error) {
    console.error('Failed to forget where filter history', error);
  }
}
