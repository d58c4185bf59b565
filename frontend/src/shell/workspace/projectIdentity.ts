// How projects are named and keyed: one project per saved connection and database.

import type { ConnectionConfig, SessionTls } from '../../bridge/records.ts';

/** An open session on one database; `id` is also the backend session id. */
export interface Project extends ConnectionConfig {
  baseConnId: string;
  /** How the session's connections are encrypted; absent until known. */
  tls?: SessionTls;
}

export function baseConnectionId(conn: Pick<ConnectionConfig, 'id' | 'baseConnId'>): string {
  return conn.baseConnId || conn.id;
}

export function projectIdFor(connectionId: string, database: string): string {
  return database ? `${connectionId}_${database}` : connectionId;
}

/** "name/db", or whichever of the two exists. */
export function projectLabel(name: string | undefined, database: string): string {
  if (name && database) return `${name}/${database}`;
  return database || name || '';
}

/** The project (and session record) of a connection's database. */
export function projectFor(conn: ConnectionConfig, database: string): Project {
  const connId = baseConnectionId(conn);
  return { ...conn, id: projectIdFor(connId, database), baseConnId: connId, dbname: database, sshPort: conn.sshPort || '22' };
}
