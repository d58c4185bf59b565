import { describe, expect, it, vi } from 'vitest';
import { shopFetchers } from '../testing/fixture.ts';
import { CACHE_ENTRY_LIMIT, MetadataCache, MetadataCaches, type MetadataFetchers } from './metadataCache.ts';

function counting() {
  const log = { calls: [] as string[] };
  return { log, fetchers: shopFetchers(log) };
}

describe('metadata cache', () => {
  it('reads columns from SHOW FULL COLUMNS with quoted names and shares one fetch between callers', async () => {
    const { log, fetchers } = counting();
    const cache = new MetadataCache('c', fetchers);
    const [a, b] = await Promise.all([cache.getColumns('shop', 'users'), cache.getColumns('shop', 'users')]);
    expect(a).toBe(b);
    expect(log.calls).toEqual(['SHOW FULL COLUMNS FROM `shop`.`users`;']);
    expect(a.find((column) => column.name === 'secret')).toMatchObject({ invisible: true, dataType: 'varchar(10)', nullable: true });
    expect(a.find((column) => column.name === 'name')).toMatchObject({ comment: 'display name', nullable: false, table: 'users', schema: 'shop' });
    await cache.getColumns('shop', 'users');
    expect(log.calls).toHaveLength(1);
  });

  it('keeps the 200 newest entries per map', async () => {
    const fetchers: MetadataFetchers = {
      ...shopFetchers(),
      executeQuery: vi.fn(async () => ({ columns: ['Field', 'Type'], rows: [['id', 'int']], error: '' })),
    };
    const cache = new MetadataCache('c', fetchers);
    for (let i = 0; i <= CACHE_ENTRY_LIMIT; i += 1) await cache.getColumns('db', `t${i}`);
    expect(cache.sizes.columns).toBe(CACHE_ENTRY_LIMIT);
    await cache.getColumns('db', `t${CACHE_ENTRY_LIMIT}`);
    expect(fetchers.executeQuery).toHaveBeenCalledTimes(CACHE_ENTRY_LIMIT + 1);
    await cache.getColumns('db', 't0');
    expect(fetchers.executeQuery).toHaveBeenCalledTimes(CACHE_ENTRY_LIMIT + 2);
  });

  it('does not keep a failed fetch, and answers it with an empty list', async () => {
    let fail = true;
    const fetchers: MetadataFetchers = {
      ...shopFetchers(),
      listForeignKeys: vi.fn(async () => {
        if (fail) throw new Error('lost connection');
        return [{ name: 'fk', column: 'a', referencedDb: '', referencedTable: 't', referencedColumn: 'id' }];
      }),
    };
    const cache = new MetadataCache('c', fetchers);
    expect(await cache.getForeignKeys('db', 'x')).toEqual([]);
    fail = false;
    expect(await cache.getForeignKeys('db', 'x')).toEqual([{ name: 'fk', column: 'a', ref_table: 't', ref_column: 'id' }]);
  });

  it('drops one database or the whole connection', async () => {
    const { log, fetchers } = counting();
    const caches = new MetadataCaches(fetchers);
    await caches.of('c').getColumns('shop', 'users');
    await caches.of('c').getColumns('archive', 'old_orders');
    await caches.of('c').getTables('shop');
    caches.invalidate('c', 'shop');
    await caches.of('c').getColumns('archive', 'old_orders');
    await caches.of('c').getColumns('shop', 'users');
    await caches.of('c').getTables('shop');
    expect(log.calls.filter((call) => call.includes('users'))).toHaveLength(2);
    expect(log.calls.filter((call) => call.includes('old_orders'))).toHaveLength(1);
    expect(log.calls.filter((call) => call === 'objects shop')).toHaveLength(2);
    caches.invalidate('c');
    await caches.of('c').getColumns('archive', 'old_orders');
    expect(log.calls.filter((call) => call.includes('old_orders'))).toHaveLength(2);
  });

  it('does not store an answer that started before the database was dropped', async () => {
    const { log, fetchers } = counting();
    const cache = new MetadataCache('c', fetchers);
    const early = cache.getTables('shop');
    cache.invalidate('shop');
    await early;
    await cache.getTables('shop');
    expect(log.calls.filter((call) => call === 'objects shop')).toHaveLength(2);
  });
});
