import { describe, expect, it } from 'vitest';
import type { ConnectionConfig } from '../bridge/records.ts';
import { newConnectionDraft } from '../shell/connections/connectionRecord.ts';
import { matchScore, searchTokens } from '../ui/search/index.ts';
import {
  connectionDisplayName,
  knownDatabaseNames,
  searchConnections,
  searchWorkspace,
  type SearchResult,
  type WorkspaceSearchInput,
} from './searchResults.ts';

function connection(id: string, fields: Partial<ConnectionConfig> = {}): ConnectionConfig {
  return { ...newConnectionDraft(id), id, host: `${id}.example`, ...fields };
}

const score = (name: string, query: string) => matchScore(name, searchTokens(query))?.score ?? Number.NaN;
const brief = (results: SearchResult[]) => results.map((result) => `${result.type}:${result.connectionId ?? result.parent}:${result.name}`);

function workspace(input: Partial<WorkspaceSearchInput>): WorkspaceSearchInput {
  return {
    query: '',
    project: { connectionId: 'main', name: 'main' },
    serverDatabases: [],
    connections: [connection('main')],
    cachedDatabases: {},
    scripts: [],
    selectedDatabase: 'shop',
    tables: [],
    ...input,
  };
}

describe('connectionDisplayName', () => {
  it.each([
    [{ id: 'c1', name: 'Prod', user: 'app', host: 'db1' }, 'Prod'],
    [{ id: 'c1', name: '', user: 'app', host: 'db1' }, 'app@db1'],
    [{ id: 'c1', name: '', user: '', host: 'db1' }, 'db1'],
    [{ id: 'c1', name: '', user: 'app', host: '' }, 'c1'],
  ])('%j shows as %s', (fields, expected) => {
    expect(connectionDisplayName(fields)).toBe(expected);
  });
});

describe('knownDatabaseNames', () => {
  it('joins the cached list, the recent names and the default database once each', () => {
    const conn = connection('c', { dbname: 'app', recentDatabases: { logs: 2, shop: 1 } });
    expect(knownDatabaseNames(conn, ['shop', 'app', 'crm'])).toStrictEqual(['shop', 'app', 'crm', 'logs']);
    expect(knownDatabaseNames(conn, undefined)).toStrictEqual(['logs', 'shop', 'app']);
  });
});

describe('searchWorkspace', () => {
  it.each([
    ['o', []],
    ['  o  ', []],
    ['o r', ['database:main:orders', 'table:shop:orders']],
    ['or', ['database:main:orders', 'table:shop:orders']],
  ])('the query %j lists %j', (query, expected) => {
    const results = searchWorkspace(workspace({ query, serverDatabases: ['orders'], tables: ['orders'] }));
    expect(brief(results)).toStrictEqual(expected);
  });

  it('lists databases, then scripts, then tables, each kind by score', () => {
    const results = searchWorkspace(
      workspace({
        query: 'ord',
        serverDatabases: ['orders', 'ord_archive', 'crm'],
        scripts: [
          { id: 's1', name: 'orders report', folderPath: 'Reports / Daily' },
          { id: 's2', name: 'ord', folderPath: '' },
        ],
        tables: ['order_items', 'orders', 'customers'],
      }),
    );
    expect(brief(results)).toStrictEqual([
      'database:main:orders',
      'database:main:ord_archive',
      'script:s2:ord',
      'script:s1:orders report',
      'table:shop:orders',
      'table:shop:order_items',
    ]);
    expect(results.map((result) => result.schema)).toStrictEqual(['main', 'main', '', 'Reports / Daily', 'shop', 'shop']);
  });

  it('scores server databases +12, known ones of the own connection +8 and of others +0, once per connection', () => {
    const results = searchWorkspace(
      workspace({
        query: 'shop',
        serverDatabases: ['shop'],
        project: { connectionId: 'main', name: 'Main', color: '#111111' },
        connections: [
          connection('main', { recentDatabases: { shop: 1, shop_eu: 2 }, color: '' }),
          connection('other', { name: 'Other', dbname: 'shop', color: '#222222' }),
        ],
        cachedDatabases: { other: ['shop', 'shop_us'] },
      }),
    );
    expect(results.map((result) => [result.connectionId, result.name, result.score, result.schema, result.color])).toStrictEqual([
      ['main', 'shop', score('shop', 'shop') + 12, 'Main', '#111111'],
      ['other', 'shop', score('shop', 'shop'), 'Other', '#222222'],
      ['main', 'shop_eu', score('shop_eu', 'shop') + 8, 'main', '#111111'],
      ['other', 'shop_us', score('shop_us', 'shop'), 'Other', '#222222'],
    ]);
  });

  // Longest names first in the input, so a plain cut in input order would lose the best ones.
  const names = (count: number) => Array.from({ length: count }, (_, i) => `db_${count - 1 - i}`);
  it.each([
    ['server databases', { serverDatabases: names(60) }, 'database', 40],
    ['scripts', { scripts: names(60).map((name) => ({ id: name, name, folderPath: '' })) }, 'script', 40],
    ['tables', { tables: names(200) }, 'table', 120],
  ] as const)('keeps the best %s up to the cap', (_label, fields, type, cap) => {
    const kept = searchWorkspace(workspace({ query: 'db_', ...fields }))
      .filter((result) => result.type === type)
      .map((result) => result.name);
    expect(kept).toHaveLength(cap);
    expect(kept.slice(0, 10)).toStrictEqual(Array.from({ length: 10 }, (_, i) => `db_${i}`));
  });

  it('keeps an exact table name among many longer matches', () => {
    const tables = [...Array.from({ length: 300 }, (_, i) => `aa_log_${i}`), 'log'];
    const results = searchWorkspace(workspace({ query: 'log', tables }));
    expect(results[0]?.name).toBe('log');
  });

  it('caps the merged list at 120, cutting from the end of the type order', () => {
    const results = searchWorkspace(
      workspace({
        query: 'xy',
        serverDatabases: Array.from({ length: 40 }, (_, i) => `xy${i}`),
        scripts: Array.from({ length: 40 }, (_, i) => ({ id: `s${i}`, name: `xy${i}`, folderPath: '' })),
        tables: Array.from({ length: 120 }, (_, i) => `xy${i}`),
      }),
    );
    expect(results).toHaveLength(120);
    expect(results.filter((result) => result.type === 'table')).toHaveLength(40);
    expect(results[119]?.type).toBe('table');
  });
});

describe('searchConnections', () => {
  const connections = [
    connection('a', { name: 'Alpha', host: 'orders.internal', port: '3307', dbname: 'orders', recentDatabases: { ord_log: 1 } }),
    connection('b', { name: 'Orders prod', host: '10.0.0.5', color: '#00aa00' }),
    connection('c', { name: 'Gamma', host: 'gamma' }),
  ];

  it('lists known databases before connections, a connection matched by name or address', () => {
    const results = searchConnections({ query: 'ord', connections, cachedDatabases: { c: ['ordinal'] } });
    expect(brief(results)).toStrictEqual(['database:a:orders', 'database:a:ord_log', 'database:c:ordinal', 'connection:b:Orders prod', 'connection:a:Alpha']);
    const byId = new Map(results.filter((result) => result.type === 'connection').map((result) => [result.parent, result]));
    expect(byId.get('b')?.score).toBe(score('Orders prod', 'ord') + 80);
    expect(byId.get('a')?.score).toBe(score('orders.internal:3307', 'ord') + 80);
    expect(byId.get('a')?.schema).toBe('orders.internal:3307');
    expect(byId.get('b')?.color).toBe('#00aa00');
  });

  it.each([['g'], ['zz'], ['']])('the query %j lists nothing', (query) => {
    expect(searchConnections({ query, connections, cachedDatabases: {} })).toStrictEqual([]);
  });
});
