// Table, column and foreign-key lists per connection, fetched on demand and kept while the app
// runs. Each map keeps its 200 newest entries; concurrent asks for one key share one fetch.

import { quoteTableName } from '../../../sql/index.ts';

export const CACHE_ENTRY_LIMIT = 200;

export interface ColumnRecord {
  name: string;
  dataType: string;
  invisible: boolean;
  table: string;
  schema: string;
  nullable?: boolean;
  comment?: string;
}

export interface ForeignKeyRecord {
  name: string;
  column: string;
  ref_schema?: string;
  ref_table: string;
  ref_column: string;
}

export interface QueryRows {
  columns: string[];
  rows: unknown[][];
  error: string;
}

export interface MetadataFetchers {
  listObjects(connectionId: string, database: string): Promise<{ name: string; kind: string }[]>;
  getDatabases(connectionId: string): Promise<string[]>;
  executeQuery(connectionId: string, sql: string): Promise<QueryRows>;
  listForeignKeys(
    connectionId: string,
    database: string,
    table: string,
  ): Promise<{ name: string; column: string; referencedDb: string; referencedTable: string; referencedColumn: string }[]>;
}

class LimitedMap<V> {
  private readonly map = new Map<string, V>();
  get(key: string): V | undefined {
    return this.map.get(key);
  }
  set(key: string, value: V): void {
    this.map.delete(key);
    this.map.set(key, value);
    while (this.map.size > CACHE_ENTRY_LIMIT) this.map.delete(this.map.keys().next().value as string);
  }
  deleteWhere(test: (key: string) => boolean): void {
    for (const key of [...this.map.keys()]) if (test(key)) this.map.delete(key);
  }
  get size(): number {
    return this.map.size;
  }
}

class Slot<V> {
  readonly cached = new LimitedMap<V>();
  readonly inFlight = new Map<string, Promise<V>>();
  /** Bumped by invalidation, so a fetch that started before it is not stored. */
  generation = 0;

  fetch(key: string, load: () => Promise<V>, empty: V, what: string): Promise<V> {
    const hit = this.cached.get(key);
    if (hit !== undefined) return Promise.resolve(hit);
    const running = this.inFlight.get(key);
    if (running) return running;
    const generation = this.generation;
    const promise = load().then(
      (value) => {
        if (this.inFlight.get(key) === promise) this.inFlight.delete(key);
        if (generation === this.generation) this.cached.set(key, value);
        return value;
      },
      (error: unknown) => {
        if (this.inFlight.get(key) === promise) this.inFlight.delete(key);
        console.error(`Completion metadata fetch failed (${what})`, error);
        return empty;
      },
    );
    this.inFlight.set(key, promise);
    return promise;
  }

  drop(test: (key: string) => boolean): void {
    this.cached.deleteWhere(test);
    for (const key of [...this.inFlight.keys()]) if (test(key)) this.inFlight.delete(key);
    this.generation += 1;
  }
}

function cell(row: unknown[], index: number): string {
  const value = index >= 0 ? row[index] : undefined;
  return value === null || value === undefined ? '' : String(value);
}

export function columnsFromShowColumns(result: QueryRows, database: string, table: string): ColumnRecord[] {
  const at = (name: string) => result.columns.findIndex((column) => column.toLowerCase() === name.toLowerCase());
  const [field, type, extra, nullable, comment] = [at('Field'), at('Type'), at('Extra'), at('Null'), at('Comment')];
  const out: ColumnRecord[] = [];
  for (const row of result.rows) {
    const name = cell(row, field);
    if (!name) continue;
    const commentText = cell(row, comment);
    const nullText = cell(row, nullable).toUpperCase();
    out.push({
      name,
      dataType: cell(row, type) || 'Column',
      invisible: /\binvisible\b/i.test(cell(row, extra)),
      table,
      schema: database,
      ...(nullText === 'YES' || nullText === 'NO' ? { nullable: nullText === 'YES' } : {}),
      ...(commentText ? { comment: commentText } : {}),
    });
  }
  return out;
}

export class MetadataCache {
  private readonly tables = new Slot<string[]>();
  private readonly databases = new Slot<string[]>();
  private readonly columns = new Slot<ColumnRecord[]>();
  private readonly foreignKeys = new Slot<ForeignKeyRecord[]>();

  constructor(
    private readonly connectionId: string,
    private readonly fetchers: MetadataFetchers,
  ) {}

  getTables(database: string): Promise<string[]> {
    return this.tables.fetch(
      database,
      async () =>
        (await this.fetchers.listObjects(this.connectionId, database))
          .filter((object) => object.kind === 'table' || object.kind === 'view')
          .map((object) => object.name),
      [],
      'tables',
    );
  }

  getDatabases(): Promise<string[]> {
    return this.databases.fetch('databases', () => this.fetchers.getDatabases(this.connectionId), [], 'databases');
  }

  getColumns(database: string, table: string): Promise<ColumnRecord[]> {
    return this.columns.fetch(
      `${database}.${table}`,
      async () => {
        const result = await this.fetchers.executeQuery(this.connectionId, `SHOW FULL COLUMNS FROM ${quoteTableName(database, table)};`);
        if (result.error) throw new Error(result.error);
        return columnsFromShowColumns(result, database, table);
      },
      [],
      'columns',
    );
  }

  getForeignKeys(database: string, table: string): Promise<ForeignKeyRecord[]> {
    return this.foreignKeys.fetch(
      `${database}.${table}`,
      async () =>
        (await this.fetchers.listForeignKeys(this.connectionId, database, table))
          .filter((key) => key.column && key.referencedTable && key.referencedColumn)
          .map((key) => ({
            name: key.name,
            column: key.column,
            ...(key.referencedDb ? { ref_schema: key.referencedDb } : {}),
            ref_table: key.referencedTable,
            ref_column: key.referencedColumn,
          })),
      [],
      'foreign keys',
    );
  }

  /** Without a database the whole cache; with one, its tables, the database list and its columns and keys. */
  invalidate(database?: string): void {
    const all = () => true;
    if (database === undefined) {
      for (const slot of [this.tables, this.databases, this.columns, this.foreignKeys]) slot.drop(all);
      return;
    }
    const prefix = `${database}.`;
    this.tables.drop((key) => key === database);
    this.databases.drop(all);
    this.columns.drop((key) => key.startsWith(prefix));
    this.foreignKeys.drop((key) => key.startsWith(prefix));
  }

  get sizes(): { tables: number; columns: number; foreignKeys: number } {
    return { tables: this.tables.cached.size, columns: this.columns.cached.size, foreignKeys: this.foreignKeys.cached.size };
  }
}

export class MetadataCaches {
  private readonly byConnection = new Map<string, MetadataCache>();
  constructor(private readonly fetchers: MetadataFetchers) {}

  of(connectionId: string): MetadataCache {
    let cache = this.byConnection.get(connectionId);
    if (!cache) {
      cache = new MetadataCache(connectionId, this.fetchers);
      this.byConnection.set(connectionId, cache);
    }
    return cache;
  }

  invalidate(connectionId: string, database?: string): void {
    if (database === undefined) this.byConnection.delete(connectionId);
    else this.byConnection.get(connectionId)?.invalidate(database);
  }
}
