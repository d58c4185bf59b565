// A small shop schema served the way the backend answers, for tests of the completion pipeline.

import { analyzeCompletion } from '../analysis/analyze.ts';
import { createCompletionSource, type CompletionAnswer } from '../completionSource.ts';
import { MetadataCaches, type MetadataFetchers, type QueryRows } from '../metadata/metadataCache.ts';
import { completionSnippets } from '../snippets/snippetStore.ts';
import { DDL_SNIPPETS, type Snippet } from '../snippets/builtins.ts';
import { catalogueTexts } from '../sources/texts.ts';

type Column = [name: string, type: string, nullable?: 'YES' | 'NO', comment?: string, extra?: string];

export const SHOP: Record<string, Record<string, Column[]>> = {
  shop: {
    users: [
      ['id', 'int(11)', 'NO'],
      ['name', 'varchar(100)', 'NO', 'display name'],
      ['email', 'varchar(200)', 'YES'],
      ['tenant_id', 'int(11)', 'NO'],
      ['secret', 'varchar(10)', 'YES', '', 'INVISIBLE'],
    ],
    orders: [
      ['id', 'int(11)', 'NO'],
      ['user_id', 'int(11)', 'NO'],
      ['tenant_id', 'int(11)', 'NO'],
      ['total', 'decimal(10,2)', 'NO'],
      ['status', 'varchar(20)', 'NO'],
      ['paid', 'bit', 'YES'],
    ],
    order_items: [
      ['id', 'int(11)', 'NO'],
      ['order_id', 'int(11)', 'NO'],
      ['tenant_id', 'int(11)', 'NO'],
      ['qty', 'int(11)', 'NO'],
    ],
    categories: [
      ['id', 'int(11)', 'NO'],
      ['parent_id', 'int(11)', 'YES'],
      ['name', 'varchar(50)', 'NO'],
    ],
  },
  tags_db: {
    tags: [
      ['id', 'int(11)', 'NO'],
      ['parent_id', 'int(11)', 'YES'],
      ['label', 'varchar(50)', 'NO'],
      ['created_by', 'varchar(40)', 'YES'],
    ],
    posts: [
      ['id', 'bigint(20)', 'NO'],
      ['tag_id', 'int(11)', 'NO'],
      ['created_by', 'int(11)', 'NO'],
    ],
  },
  archive: { old_orders: [['id', 'int(11)', 'NO']] },
};

export const SHOP_KEYS: Record<string, { name: string; column: string; referencedTable: string; referencedColumn: string }[]> = {
  'shop.orders': [{ name: 'fk_orders_user', column: 'user_id', referencedTable: 'users', referencedColumn: 'id' }],
  'shop.order_items': [
    { name: 'fk_items_order', column: 'order_id', referencedTable: 'orders', referencedColumn: 'id' },
    { name: 'fk_items_order', column: 'tenant_id', referencedTable: 'orders', referencedColumn: 'tenant_id' },
  ],
  'shop.categories': [{ name: 'fk_parent', column: 'parent_id', referencedTable: 'categories', referencedColumn: 'id' }],
};

export interface FetchLog {
  calls: string[];
}

export function shopFetchers(log: FetchLog = { calls: [] }): MetadataFetchers {
  return {
    async listObjects(_connection, database) {
      log.calls.push(`objects ${database}`);
      return Object.keys(SHOP[database] ?? {}).map((name) => ({ name, kind: 'table' }));
    },
    async getDatabases() {
      log.calls.push('databases');
      return Object.keys(SHOP);
    },
    async executeQuery(_connection, sql): Promise<QueryRows> {
      log.calls.push(sql);
      const match = /^SHOW FULL COLUMNS FROM `([^`]+)`\.`([^`]+)`;$/.exec(sql);
      const columns = match ? SHOP[match[1]!]?.[match[2]!] : undefined;
      if (!columns) return { columns: [], rows: [], error: `no table in ${sql}` };
      return {
        columns: ['Field', 'Type', 'Collation', 'Null', 'Key', 'Default', 'Extra', 'Privileges', 'Comment'],
        rows: columns.map(([name, type, nullable = 'YES', comment = '', extra = '']) => [name, type, null, nullable, '', null, extra, '', comment]),
        error: '',
      };
    },
    async listForeignKeys(_connection, database, table) {
      log.calls.push(`keys ${database}.${table}`);
      return (SHOP_KEYS[`${database}.${table}`] ?? []).map((key) => ({ ...key, referencedDb: database }));
    },
  };
}

export interface ShopCompletion {
  complete(marked: string, options?: { explicit?: boolean }): Promise<CompletionAnswer | null>;
  log: FetchLog;
  setDatabase(database: string): void;
}

/** The whole pipeline in-process: analysis, metadata through the cache, ranking. */
export function shopCompletion(custom: Snippet[] = []): ShopCompletion {
  const log: FetchLog = { calls: [] };
  let database = 'shop';
  const caches = new MetadataCaches(shopFetchers(log));
  const source = createCompletionSource({
    connectionId: 'conn_shop',
    getSelectedDb: () => database,
    getDbTables: () => undefined,
    getCustomSnippets: () => completionSnippets([...DDL_SNIPPETS, ...custom]),
    requestAnalysis: async (_owner, sql, cursor) => analyzeCompletion(sql, cursor),
    caches,
    texts: catalogueTexts,
  });
  return {
    log,
    setDatabase: (next) => {
      database = next;
    },
    complete(marked, options = {}) {
      const caret = marked.indexOf('|');
      return source({
        text: marked.slice(0, caret) + marked.slice(caret + 1),
        caret,
        explicit: options.explicit ?? false,
        isAborted: () => false,
      });
    },
  };
}
