// Feeds a palette: the server's database list fetched on every opening, and the results
// computed 80 ms after the last change of the query from the stores of the workspace.

import { DBService } from '../bridge/methods.ts';
import { folderPathNames } from '../scripts/library.ts';
import { scriptsStores } from '../scripts/scriptsStore.ts';
import { useConnectionTreeStore } from '../shell/connections/connectionTreeStore.ts';
import { sortConnections } from '../shell/connections/treeFilter.ts';
import { tablesStores } from '../shell/workspace/projectStores.ts';
import { useRootStore } from '../shell/workspace/rootStore.ts';
import { createLatestRequestGuard } from '../ui/latestRequest.ts';
import { searchTokens } from '../ui/search/index.ts';
import { NO_PROJECT, patchSearch, searchStateOf } from './paletteStore.ts';
import { connectionDisplayName, searchConnections, searchable, searchWorkspace, type SearchResult } from './searchResults.ts';

export const SEARCH_DELAY_MS = 80;

const serverDatabases = new Map<string, string[]>();
const timers = new Map<string, ReturnType<typeof setTimeout>>();
const fetches = createLatestRequestGuard();

function computeResults(key: string, query: string): SearchResult[] {
  const root = useRootStore.getState();
  const cachedDatabases = useConnectionTreeStore.getState().databases;
  if (key === NO_PROJECT) {
    return searchConnections({ query, connections: sortConnections(root.connections), cachedDatabases });
  }
  const project = root.projects.find((open) => open.id === key);
  if (!project) return [];
  const saved = root.connections.find((conn) => conn.id === project.baseConnId);
  const library = scriptsStores.get(key).getState();
  const tables = tablesStores.get(key).getState();
  return searchWorkspace({
    query,
    project: { connectionId: project.baseConnId, name: connectionDisplayName(saved ?? { ...project, id: project.baseConnId }), ...(project.color ? { color: project.color } : {}) },
    serverDatabases: serverDatabases.get(key) ?? [],
    connections: root.connections,
    cachedDatabases,
    scripts: library.savedScripts.map((script) => ({
      id: script.id,
      name: script.name,
      folderPath: folderPathNames(library.scriptFolders, script.folderId).join(' / '),
    })),
    selectedDatabase: tables.selectedDb,
    tables: tables.dbTables[tables.selectedDb] ?? [],
  });
}

function runSearch(key: string): void {
  const state = searchStateOf(key);
  if (!state.open) return;
  try {
    patchSearch(key, { results: computeResults(key, state.query), searching: false, selectedIndex: 0 });
  } catch (error) {
    console.error('Search error', error);
    patchSearch(key, { results: [], searching: false, selectedIndex: 0 });
  }
}

/** A new query: results follow after the pause, or clear at once when it is too short. */
export function setQuery(key: string, query: string): void {
  const pending = timers.get(key);
  if (pending) clearTimeout(pending);
  timers.delete(key);
  const ready = searchable(searchTokens(query));
  patchSearch(key, { query, selectedIndex: 0, searching: ready, ...(ready ? {} : { results: [] }) });
  if (!ready) return;
  timers.set(
    key,
    setTimeout(() => {
      timers.delete(key);
      runSearch(key);
    }, SEARCH_DELAY_MS),
  );
}

/** Enter pressed before the pause ended: the pending search runs now. */
export function flushSearch(key: string): void {
  const pending = timers.get(key);
  if (!pending) return;
  clearTimeout(pending);
  timers.delete(key);
  runSearch(key);
}

const watches = new Map<string, () => void>();

/** A searched query is searched again now (unless a new one is pending anyway). */
function searchAgain(key: string): void {
  const state = searchStateOf(key);
  if (state.open && searchable(searchTokens(state.query)) && !timers.has(key)) runSearch(key);
}

// While a palette is open, its results follow the workspace lists that arrive after it opened:
// the tables of the database and the script library. (Connections are left alone: a failed
// opening edits their recent databases, and the palette keeps its results then.)
function watchLists(key: string): () => void {
  if (key === NO_PROJECT) return () => undefined;
  const again = () => searchAgain(key);
  const stops = [
    tablesStores.get(key).subscribe((now, before) => {
      if (now.dbTables !== before.dbTables || now.selectedDb !== before.selectedDb) again();
    }),
    scriptsStores.get(key).subscribe((now, before) => {
      if (now.savedScripts !== before.savedScripts || now.scriptFolders !== before.scriptFolders) again();
    }),
  ];
  return () => stops.forEach((stop) => stop());
}

/** Called when a palette opens: loads what the search reads and fetches the server's databases anew. */
export async function startSession(key: string): Promise<void> {
  watches.get(key)?.();
  watches.set(key, watchLists(key));
  if (key === NO_PROJECT) return;
  void scriptsStores.get(key).getState().ensureLoaded().catch(() => undefined);
  serverDatabases.delete(key);
  const isLatest = fetches.begin(key);
  try {
    const names = await DBService.GetDatabases(key);
    if (!isLatest()) return;
    serverDatabases.set(key, names);
  } catch (error) {
    if (isLatest()) console.error('Failed to load databases for search', error);
    return;
  }
  // A query typed while the list was on its way is searched again with it.
  searchAgain(key);
}

export function endSession(key: string): void {
  const pending = timers.get(key);
  if (pending) clearTimeout(pending);
  timers.delete(key);
  fetches.invalidate(key);
  watches.get(key)?.();
  watches.delete(key);
}
