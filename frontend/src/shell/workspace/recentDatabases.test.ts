import { describe, expect, it } from 'vitest';
import type { ConnectionConfig } from '../../bridge/records.ts';
import { newConnectionDraft } from '../connections/connectionRecord.ts';
import {
  RECENT_DATABASES_PER_CONNECTION,
  isMissingDatabaseError,
  mergeRecentRecords,
  recentConnections,
  recentEntries,
  withRecentDatabase,
  withoutRecentDatabase,
} from './recentDatabases.ts';

function connection(id: string, extra: Partial<ConnectionConfig> = {}): ConnectionConfig {
  return { ...newConnectionDraft(`conn ${id}`), id, ...extra };
}

describe('withRecentDatabase', () => {
  it('stamps the database and the connection with the same time', () => {
    const updated = withRecentDatabase(connection('1', { recentDatabases: { shop: 5 } }), 'crm', 100);
    expect(updated.recentDatabases).toStrictEqual({ shop: 5, crm: 100 });
    expect(updated.lastAccessed).toBe(100);
  });

  it('keeps only the twelve most recent databases', () => {
    const recent = Object.fromEntries(Array.from({ length: RECENT_DATABASES_PER_CONNECTION }, (_, i) => [`db${i}`, 10 + i]));
    const updated = withRecentDatabase(connection('1', { recentDatabases: recent }), 'fresh', 1000);
    const names = Object.keys(updated.recentDatabases ?? {});
    expect(names).toHaveLength(12);
    expect(names).toContain('fresh');
    expect(names).not.toContain('db0');
    expect(names).toContain('db1');
  });

  it('reopening a known database only moves its time', () => {
    const updated = withRecentDatabase(connection('1', { recentDatabases: { a: 1, b: 2 } }), 'a', 9);
    expect(updated.recentDatabases).toStrictEqual({ a: 9, b: 2 });
  });
});

describe('withoutRecentDatabase', () => {
  it('drops the database and leaves an unrelated connection untouched', () => {
    const conn = connection('1', { recentDatabases: { a: 1, b: 2 } });
    expect(withoutRecentDatabase(conn, 'a').recentDatabases).toStrictEqual({ b: 2 });
    expect(withoutRecentDatabase(conn, 'zzz')).toBe(conn);
  });
});

describe('mergeRecentRecords', () => {
  it('keeps the larger time per database and matches records by project id', () => {
    const connections = [connection('1', { recentDatabases: { shop: 50, crm: 10 } }), connection('2')];
    const { connections: merged, changed } = mergeRecentRecords(connections, [
      { connectionId: '1_shop', database: 'shop', openedAt: 40 },
      { connectionId: '1_crm', database: 'crm', openedAt: 70 },
      { connectionId: '2_logs', database: 'logs', openedAt: 30 },
      // Not the project id of connection 1 for database "y".
      { connectionId: '1_x', database: 'y', openedAt: 99 },
    ]);
    expect(changed).toBe(true);
    expect(merged[0]?.recentDatabases).toStrictEqual({ shop: 50, crm: 70 });
    expect(merged[1]?.recentDatabases).toStrictEqual({ logs: 30 });
  });

  it('reports no change when every record is already known with a later time', () => {
    const connections = [connection('1', { recentDatabases: { shop: 50 } })];
    const result = mergeRecentRecords(connections, [{ connectionId: '1_shop', database: 'shop', openedAt: 50 }]);
    expect(result.changed).toBe(false);
    expect(result.connections[0]).toBe(connections[0]);
  });

  it('caps a merged list at twelve', () => {
    const records = Array.from({ length: 20 }, (_, i) => ({ connectionId: `1_db${i}`, database: `db${i}`, openedAt: i }));
    const [merged] = mergeRecentRecords([connection('1')], records).connections;
    expect(Object.keys(merged?.recentDatabases ?? {}).sort()).toStrictEqual(
      Array.from({ length: 12 }, (_, i) => `db${i + 8}`).sort(),
    );
  });
});

describe('welcome lists', () => {
  it('lists the newest databases over all connections', () => {
    const connections = [connection('1', { recentDatabases: { a: 1, b: 7 } }), connection('2', { recentDatabases: { c: 5 } })];
    expect(recentEntries(connections, 2).map((entry) => `${entry.connection.id}/${entry.database}`)).toStrictEqual(['1/b', '2/c']);
  });

  it('falls back to the most recently used connections', () => {
    const connections = [connection('1', { lastAccessed: 3 }), connection('2'), connection('3', { lastAccessed: 9 })];
    expect(recentConnections(connections, 5).map((conn) => conn.id)).toStrictEqual(['3', '1', '2']);
  });
});

describe('isMissingDatabaseError', () => {
  it.each([
    ["Error 1049 (42000): Unknown database 'gone'", true],
    ['database "x" does not exist', true],
    ['No database selected', true],
    ['pq: 3D000', true],
    ['Access denied for user', false],
    ['connection refused', false],
  ])('%s', (message, expected) => {
    expect(isMissingDatabaseError(message)).toBe(expected);
  });
});
