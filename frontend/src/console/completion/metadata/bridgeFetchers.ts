// The metadata fetchers over the backend bridge, and the app's one set of caches.

import { DBService } from '../../../bridge/methods.ts';
import { MetadataCaches, type MetadataFetchers } from './metadataCache.ts';

const bridgeFetchers: MetadataFetchers = {
  listObjects: (connectionId, database) => DBService.ListObjects(connectionId, database),
  getDatabases: (connectionId) => DBService.GetDatabases(connectionId),
  executeQuery: (connectionId, sql) => DBService.ExecuteQuery(connectionId, sql),
  listForeignKeys: (connectionId, database, table) => DBService.ListForeignKeys(connectionId, database, table),
};

export const metadataCaches = new MetadataCaches(bridgeFetchers);

/** Forgets what completion knows of a project's database (or all of it), e.g. for "Refresh tables". */
export function dropCompletionCache(projectId: string, database?: string): void {
  metadataCaches.invalidate(projectId, database);
}
