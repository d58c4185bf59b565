import { useEffect, useState } from 'react';
import { tablesStores } from '../shell/workspace/projectStores.ts';
import { loadTables, workingDatabase } from './tableSource.ts';

const NONE: string[] = [];

/** Table names the prompt can mention; follows the sidebar's list as it changes. */
export function usePromptTables(projectId: string): string[] {
  const listed = tablesStores.use(projectId, (state) => state.dbTables[workingDatabase(projectId)]);
  const [fetched, setFetched] = useState<string[] | null>(null);
  useEffect(() => {
    if (listed) return;
    let live = true;
    void loadTables(projectId).then((tables) => live && setFetched(tables));
    return () => {
      live = false;
    };
  }, [projectId, listed]);
  return listed ?? fetched ?? NONE;
}
