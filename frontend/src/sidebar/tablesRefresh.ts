// Loading and refreshing the table lists of a project's databases.

import { DBService } from '../bridge/methods.ts';
import { tablesStores } from '../shell/workspace/projectStores.ts';
import { sidebarStates } from './sidebarState.ts';

export const MIN_REFRESH_MS = 500;
export const JUST_RELOADED_MS = 520;

type RefreshListener = (projectId: string, database: string) => void;
const listeners = new Set<RefreshListener>();

/** Called when "Refresh tables" starts, before the list is fetched again (e.g. to drop cached metadata). */
export function onTablesRefreshed(listener: RefreshListener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

const loading = new Map<string, Promise<void>>();

async function fetchTables(projectId: string, database: string): Promise<void> {
  const key = `${projectId}\u0000${database}`;
  const running = loading.get(key);
  if (running) return running;
  const task = DBService.GetTables(projectId, database)
    .then((tables) => tablesStores.get(projectId).getState().setDbTables(database, tables))
    .catch((error: unknown) => console.error('Failed to load tables', error))
    .finally(() => loading.delete(key));
  loading.set(key, task);
  return task;
}

/** The project's database: becomes the selected one and its tables load once. */
export async function loadInitialTables(projectId: string, database: string): Promise<void> {
  const store = tablesStores.get(projectId).getState();
  if (!store.selectedDb) store.setSelectedDb(database);
  const selected = tablesStores.get(projectId).getState().selectedDb;
  if (selected && !(selected in tablesStores.get(projectId).getState().dbTables)) await fetchTables(projectId, selected);
}

export async function selectDatabase(projectId: string, database: string): Promise<void> {
  const store = tablesStores.get(projectId).getState();
  if (store.selectedDb !== database) {
    store.setSelectedDb(database);
    sidebarStates.get(projectId).getState().selectTable(null);
  }
  if (!(database in tablesStores.get(projectId).getState().dbTables)) await fetchTables(projectId, database);
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export async function refreshTables(projectId: string): Promise<void> {
  const store = tablesStores.get(projectId);
  const database = store.getState().selectedDb;
  if (!database || store.getState().isRefreshingTables) return;
  const started = Date.now();
  store.getState().setRefreshingTables(true);
  for (const listener of listeners) {
    try {
      listener(projectId, database);
    } catch (error) {
      console.error('Tables refresh listener failed', error);
    }
  }
  try {
    const tables = await DBService.GetTables(projectId, database);
    store.getState().setDbTables(database, tables);
    store.getState().bumpTablesReloadTick();
  } catch (error) {
    console.error(`Failed to refresh tables for ${database}`, error);
  }
  // A fast answer still shows the spinner long enough to be seen.
  const left = MIN_REFRESH_MS - (Date.now() - started);
  if (left > 0) await sleep(left);
  store.getState().setRefreshingTables(false);
  const view = sidebarStates.get(projectId).getState();
  view.setTablesJustReloaded(true);
  setTimeout(() => sidebarStates.get(projectId).getState().setTablesJustReloaded(false), JUST_RELOADED_MS);
}
