// One request of the console's completion: ask the worker what may stand at the caret, fetch the
// metadata that needs, and rank the options. A newer request, an abort or a change of the
// selected database makes an older one answer nothing.

import { caretWord } from './analysis/caretWord.ts';
import type { CompletionAnalysis, ProjectionEntry, SourceRecord } from './analysis/types.ts';
import type { AnalysisRequester } from './worker/analysisQueue.ts';
import type { ColumnRecord, ForeignKeyRecord, MetadataCaches } from './metadata/metadataCache.ts';
import type { Snippet } from './snippets/builtins.ts';
import { buildOptions, tableKey, type TableEntry } from './sources/buildOptions.ts';
import type { CompletionOption } from './sources/option.ts';
import type { CompletionTexts } from './sources/texts.ts';

export const FOREIGN_KEY_TABLE_LIMIT = 24;

export interface CompletionSourceInputs {
  connectionId: string;
  getSelectedDb(): string;
  /** The workspace's known table names per database. */
  getDbTables(): Record<string, string[]> | undefined;
  getKnownDatabases?(): string[];
  getCustomSnippets(): Snippet[];
  requestAnalysis: AnalysisRequester;
  caches: MetadataCaches;
  texts: CompletionTexts;
}

export interface CompletionRequest {
  text: string;
  caret: number;
  explicit: boolean;
  isAborted(): boolean;
}

export interface CompletionAnswer {
  from: number;
  to: number;
  quoted: boolean;
  options: CompletionOption[];
}

// One entry list per table list and database, kept while the list lives: a request does not
// make an object per table again.
const entryLists = new WeakMap<readonly string[], Map<string, TableEntry[]>>();

function tableEntries(names: readonly string[], schema: string): TableEntry[] {
  let bySchema = entryLists.get(names);
  if (!bySchema) entryLists.set(names, (bySchema = new Map()));
  let entries = bySchema.get(schema);
  if (!entries) bySchema.set(schema, (entries = names.map((name) => ({ name, schema }))));
  return entries;
}

function eachNestedSource(source: SourceRecord, visit: (source: SourceRecord) => void, depth = 0): void {
  visit(source);
  if (depth >= 32) return;
  for (const entry of source.projection ?? []) if (entry && typeof entry === 'object') eachNestedSource(entry, visit, depth + 1);
}

/** Schemas filled in from the selected database, and whether references may leave them out. */
export function withSchemas(analysis: CompletionAnalysis, database: string): CompletionAnalysis {
  const foreign = new Set<string>();
  for (const source of analysis.sources) {
    eachNestedSource(source, (item) => {
      if (!item.virtual && item.schema && item.schema !== database && !item.alias) foreign.add(item.name.toLowerCase());
    });
  }
  const fix = (source: SourceRecord, depth = 0): SourceRecord => {
    if (source.virtual) {
      return {
        ...source,
        ...(source.projection
          ? { projection: source.projection.map((entry): ProjectionEntry => (entry && typeof entry === 'object' && depth < 32 ? fix(entry, depth + 1) : entry)) }
          : {}),
      };
    }
    const schema = source.schema ?? database;
    return { ...source, schema, omitSchemaInReference: schema === database && !foreign.has(source.name.toLowerCase()) };
  };
  const mapped = new Map<SourceRecord, SourceRecord>();
  const sources = analysis.sources.map((source) => {
    const next = fix(source);
    mapped.set(source, next);
    return next;
  });
  const context = {
    ...analysis.context,
    referencedTables: sources,
    joinTables: analysis.context.joinTables?.map((source) => mapped.get(source) ?? fix(source)) ?? null,
    insertSchema: analysis.context.insertTable ? (analysis.context.insertSchema ?? database) : analysis.context.insertSchema,
  };
  return { ...analysis, sources, context };
}

export function createCompletionSource(inputs: CompletionSourceInputs) {
  const owner = {};
  let latest = 0;

  return async (request: CompletionRequest): Promise<CompletionAnswer | null> => {
    const mine = ++latest;
    const database = inputs.getSelectedDb();
    const current = () => mine === latest && !request.isAborted() && inputs.getSelectedDb() === database;
    if (!caretWord(request.text, request.caret)) return null;

    const raw = await inputs.requestAnalysis(owner, request.text, request.caret);
    if (!raw || !current() || (!request.explicit && !raw.autoOpen)) return null;
    const analysis = withSchemas(raw, database);
    const x = analysis.context;
    const cache = inputs.caches.of(inputs.connectionId);
    const fetches: Promise<unknown>[] = [];

    // Tables (or schemas) that may be offered.
    let tables: TableEntry[] = [];
    let schemas: string[] | null = null;
    if (x.contextKind === 'schema') {
      fetches.push(
        cache.getDatabases().then((list) => {
          schemas = [...new Set([...list, ...(inputs.getKnownDatabases?.() ?? [])])];
        }),
      );
    } else {
      const db = x.suggestTables && x.qualifierParts.length > 0 ? x.qualifierParts[x.qualifierParts.length - 1]! : database;
      const known = inputs.getDbTables()?.[db];
      const fill = (names: string[]) => {
        tables = tableEntries(names, db);
        if (!x.qualifier && analysis.cteNames.length > 0) tables = [...tables, ...analysis.cteNames.map((name) => ({ name }))];
      };
      if (known) fill(known);
      else if (x.suggestTables) fetches.push(cache.getTables(db).then(fill));
      else fill([]);
    }
    await Promise.all(fetches);
    if (!current()) return null;

    // Columns and foreign keys of the sources.
    const baseSources: SourceRecord[] = [];
    for (const source of analysis.sources) eachNestedSource(source, (item) => !item.virtual && baseSources.push(item));
    const columns = new Map<string, ColumnRecord[]>();
    const foreignKeys = new Map<string, ForeignKeyRecord[]>();
    const more: Promise<unknown>[] = [];
    if (x.suggestColumns || x.suggestJoinConditions || x.onStar) {
      for (const source of baseSources) {
        const schema = source.schema ?? database;
        more.push(cache.getColumns(schema, source.name).then((list) => columns.set(tableKey(schema, source.name), list)));
      }
    }
    if (x.suggestJoinConditions || (x.suggestTables && baseSources.length > 0)) {
      const owners = new Map<string, { schema: string; name: string }>();
      for (const source of x.joinTables ?? baseSources) {
        if (source.virtual) continue;
        const schema = source.schema ?? database;
        owners.set(tableKey(schema, source.name), { schema, name: source.name });
      }
      if (x.suggestTables) {
        for (const table of tables.filter((entry) => entry.schema !== undefined).slice(0, FOREIGN_KEY_TABLE_LIMIT)) {
          owners.set(tableKey(table.schema, table.name), { schema: table.schema!, name: table.name });
        }
      }
      for (const [key, { schema, name }] of owners) more.push(cache.getForeignKeys(schema, name).then((list) => foreignKeys.set(key, list)));
    }
    await Promise.all(more);
    if (!current()) return null;

    // Columns of derived tables and CTE references, from what their projections name.
    const virtualColumns = new Map<SourceRecord, ColumnRecord[] | null>();
    const columnsOf = (source: SourceRecord, depth = 0): ColumnRecord[] | null => {
      if (!source.virtual) return columns.get(tableKey(source.schema ?? database, source.name)) ?? null;
      if (virtualColumns.has(source)) return virtualColumns.get(source)!;
      const list: ColumnRecord[] = [];
      let complete = (source.projection?.length ?? 0) > 0;
      for (const entry of source.projection ?? []) {
        if (entry === null) complete = false;
        else if (typeof entry === 'string') list.push({ name: entry, dataType: '', invisible: false, table: source.name, schema: '' });
        else {
          const nested = depth < 32 ? columnsOf(entry, depth + 1) : null;
          if (!nested) complete = false;
          else list.push(...nested.filter((column) => !column.invisible));
        }
      }
      const names = list.map((column) => column.name.toLowerCase());
      if (new Set(names).size !== names.length) complete = false;
      source.incompleteProjection = !complete;
      virtualColumns.set(source, list);
      return list;
    };
    for (const source of analysis.sources) columnsOf(source);

    const options = buildOptions({
      analysis,
      currentDb: database,
      tables,
      schemas,
      columnsOf,
      foreignKeys,
      snippets: inputs.getCustomSnippets(),
      texts: inputs.texts,
    });
    if (options.length === 0) return null;
    return { from: analysis.from, to: analysis.to, quoted: analysis.quoted, options };
  };
}
