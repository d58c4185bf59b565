// Which database the dialog works on and its table names: the sidebar's list when it has one,
// else the completion metadata cache (one fetch shared with completion).

import { metadataCaches } from '../console/completion/metadata/bridgeFetchers.ts';
import { tablesStores } from '../shell/workspace/projectStores.ts';
import { useRootStore } from '../shell/workspace/rootStore.ts';

/** The workspace's selected database, else the project's own. */
export function workingDatabase(projectId: string): string {
  const selected = tablesStores.get(projectId).getState().selectedDb;
  if (selected) return selected;
  return useRootStore.getState().projects.find((project) => project.id === projectId)?.dbname ?? '';
}

export function knownTables(projectId: string): string[] | undefined {
  return tablesStores.get(projectId).getState().dbTables[workingDatabase(projectId)];
}

export async function loadTables(projectId: string): Promise<string[]> {
  const listed = knownTables(projectId);
  if (listed) return listed;
  const database = workingDatabase(projectId);
  return database ? metadataCaches.of(projectId).getTables(database) : [];
}
