// Opening the chosen result. One choice at a time: while it opens, others are ignored.

import { scriptsStores } from '../scripts/scriptsStore.ts';
import { openScript } from '../sidebar/scriptActions.ts';
import { selectDatabase } from '../sidebar/tablesRefresh.ts';
import { tablesStores } from '../shell/workspace/projectStores.ts';
import { useRootStore } from '../shell/workspace/rootStore.ts';
import { openTable } from '../shell/workspace/workspaceActions.ts';
import { closeSearchPalette, NO_PROJECT, patchSearch, searchStateOf } from './paletteStore.ts';
import { openingKey, type SearchResult } from './searchResults.ts';

function openingLabel(result: SearchResult): string {
  if (result.type === 'database' && result.schema) return `${result.name} · ${result.schema}`;
  return result.name;
}

/** Opens a database or connection as a project; the palette stays when that failed. */
async function openProjectChoice(key: string, open: () => Promise<boolean>): Promise<void> {
  let opened = false;
  try {
    opened = await open();
  } catch (error) {
    console.error('Failed to open search result', error);
  }
  if (opened) closeSearchPalette(key);
  else patchSearch(key, { openingKey: null, openingLabel: '' });
}

export async function openChoice(key: string, result: SearchResult): Promise<void> {
  if (searchStateOf(key).openingKey !== null) return;
  patchSearch(key, { openingKey: openingKey(result), openingLabel: openingLabel(result) });
  const root = useRootStore.getState();
  const connection = root.connections.find((conn) => conn.id === result.connectionId);
  const project = root.projects.find((open) => open.id === key);

  switch (result.type) {
    case 'database': {
      if (project && result.connectionId === project.baseConnId) {
        return openProjectChoice(key, () => root.openAnotherDatabase(result.name));
      }
      if (!connection) return openProjectChoice(key, async () => false);
      return openProjectChoice(key, () => root.openDatabaseOfConnection(connection, result.name));
    }
    case 'connection': {
      if (!connection) return openProjectChoice(key, async () => false);
      if (connection.dbname) return openProjectChoice(key, () => root.openProject(connection));
      closeSearchPalette(key);
      await root.openConnection(connection);
      return;
    }
    case 'script': {
      const script = key === NO_PROJECT ? undefined : scriptsStores.get(key).getState().savedScripts.find((saved) => saved.id === result.parent);
      if (script) openScript(key, script);
      closeSearchPalette(key);
      return;
    }
    case 'table': {
      if (key === NO_PROJECT) return closeSearchPalette(key);
      try {
        if (tablesStores.get(key).getState().selectedDb !== result.parent) await selectDatabase(key, result.parent);
        openTable(key, result.parent, result.name);
        closeSearchPalette(key);
      } catch (error) {
        console.error('Failed to open search result', error);
        patchSearch(key, { openingKey: null, openingLabel: '' });
      }
      return;
    }
  }
}
