// Bookkeeping of each connection's recently opened databases (database → time opened).

import type { ConnectionConfig, RecentDatabaseRecord } from '../../bridge/records.ts';
import { projectIdFor } from './projectIdentity.ts';

export const RECENT_DATABASES_PER_CONNECTION = 12;
/** Records loaded at start: enough for every connection's list several times over. */
export const RECENT_RECORDS_TO_LOAD = RECENT_DATABASES_PER_CONNECTION * 5;

function newestFirst(entries: Record<string, number>): [string, number][] {
  return Object.entries(entries).sort((a, b) => b[1] - a[1]);
}

function capped(entries: Record<string, number>): Record<string, number> {
  return Object.fromEntries(newestFirst(entries).slice(0, RECENT_DATABASES_PER_CONNECTION));
}

export function withRecentDatabase(conn: ConnectionConfig, database: string, now: number): ConnectionConfig {
  const recent = capped({ ...conn.recentDatabases, [database]: now });
  return { ...conn, recentDatabases: recent, lastAccessed: now };
}

export function withoutRecentDatabase(conn: ConnectionConfig, database: string): ConnectionConfig {
  if (!conn.recentDatabases || !(database in conn.recentDatabases)) return conn;
  const { [database]: _dropped, ...rest } = conn.recentDatabases;
  return { ...conn, recentDatabases: rest };
}

/**
 * Folds recent-database records (keyed by project id) into the connections' maps,
 * keeping the later time per database. `changed` says whether anything moved.
 */
export function mergeRecentRecords(
  connections: ConnectionConfig[],
  records: RecentDatabaseRecord[],
): { connections: ConnectionConfig[]; changed: boolean } {
  let changed = false;
  const merged = connections.map((conn) => {
    const entries: Record<string, number> = { ...conn.recentDatabases };
    let touched = false;
    for (const record of records) {
      if (!record.database || record.connectionId !== projectIdFor(conn.id, record.database)) continue;
      const known = entries[record.database];
      if (known === undefined || record.openedAt > known) {
        entries[record.database] = record.openedAt;
        touched = true;
      }
    }
    if (!touched) return conn;
    changed = true;
    return { ...conn, recentDatabases: capped(entries) };
  });
  return { connections: merged, changed };
}

export interface RecentEntry {
  connection: ConnectionConfig;
  database: string;
  openedAt: number;
}

/** The most recently opened databases over all connections, newest first. */
export function recentEntries(connections: ConnectionConfig[], limit: number): RecentEntry[] {
  const all: RecentEntry[] = [];
  for (const connection of connections) {
    for (const [database, openedAt] of Object.entries(connection.recentDatabases ?? {})) {
      all.push({ connection, database, openedAt });
    }
  }
  return all.sort((a, b) => b.openedAt - a.openedAt).slice(0, limit);
}

/** The most recently used connections, for when no database was ever opened. */
export function recentConnections(connections: ConnectionConfig[], limit: number): ConnectionConfig[] {
  return [...connections].sort((a, b) => (b.lastAccessed ?? 0) - (a.lastAccessed ?? 0)).slice(0, limit);
}

const MISSING_DATABASE = /does not exist|unknown database|no database|3D000/i;

/** Whether a connect error says the database itself is gone. */
export function isMissingDatabaseError(message: string): boolean {
  return MISSING_DATABASE.test(message);
}
