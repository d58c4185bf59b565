// What the search palette lists: databases, scripts, tables and connections, scored with the
// shared matching rule, merged, ordered and capped. Pure, so the rules can be checked alone.

import type { ConnectionConfig } from '../bridge/records.ts';
import { matchScore, rankMatches, searchTokens } from '../ui/search/index.ts';

export type SearchResultType = 'database' | 'script' | 'table' | 'connection';

export interface SearchResult {
  type: SearchResultType;
  name: string;
  /** Secondary text: a table's database, a database's connection, a connection's address, a script's folder path. */
  schema: string;
  /** Connection id of a database or connection, id of a script, database of a table. */
  parent: string;
  connectionId?: string;
  color?: string;
  score: number;
}

export const MIN_QUERY_CHARS = 2;
export const SERVER_DATABASE_CAP = 40;
export const SCRIPT_CAP = 40;
export const TABLE_CAP = 120;
export const RESULT_CAP = 120;
export const SERVER_DATABASE_BONUS = 12;
export const OWN_CONNECTION_BONUS = 8;
export const CONNECTION_BONUS = 80;

// Lower-cased names, kept across keystrokes: most candidates fail the cheap containment check
// and never reach the scoring.
const LOWER_CACHE_LIMIT = 100_000;
const lowerCache = new Map<string, string>();

function lower(name: string): string {
  let cached = lowerCache.get(name);
  if (cached === undefined) {
    if (lowerCache.size >= LOWER_CACHE_LIMIT) lowerCache.clear();
    cached = name.toLowerCase();
    lowerCache.set(name, cached);
  }
  return cached;
}

function mayMatch(name: string, tokens: readonly string[]): boolean {
  const text = lower(name);
  for (const token of tokens) if (!text.includes(token)) return false;
  return true;
}

/** The names holding every token, in their order. */
function candidates(names: readonly string[], tokens: readonly string[]): string[] {
  return names.filter((name) => mayMatch(name, tokens));
}

/** Searches run once the tokens hold at least two characters together. */
export function searchable(tokens: readonly string[]): boolean {
  return tokens.join('').length >= MIN_QUERY_CHARS;
}

/** The name, else user@host (the host alone without a user), else the id. */
export function connectionDisplayName(connection: Pick<ConnectionConfig, 'id' | 'name' | 'user' | 'host'>): string {
  if (connection.name) return connection.name;
  if (connection.host) return connection.user ? `${connection.user}@${connection.host}` : connection.host;
  return connection.id;
}

export function connectionHostPort(connection: Pick<ConnectionConfig, 'host' | 'port'>): string {
  return `${connection.host}:${connection.port}`;
}

/** Cached list, recent names and the default database, once each, in that order. */
export function knownDatabaseNames(connection: ConnectionConfig, cached: readonly string[] | undefined): string[] {
  const names = new Set(cached ?? []);
  for (const name of Object.keys(connection.recentDatabases ?? {})) names.add(name);
  if (connection.dbname) names.add(connection.dbname);
  return [...names];
}

const TYPE_ORDER: Record<SearchResultType, number> = { database: 0, script: 1, table: 2, connection: 3 };
const collator = new Intl.Collator(undefined, { sensitivity: 'base', numeric: true });

export function compareResults(a: SearchResult, b: SearchResult): number {
  return (
    TYPE_ORDER[a.type] - TYPE_ORDER[b.type] ||
    b.score - a.score ||
    collator.compare(a.name, b.name) ||
    collator.compare(a.schema, b.schema) ||
    collator.compare(a.connectionId ?? '', b.connectionId ?? '')
  );
}

export function mergeResults(results: SearchResult[]): SearchResult[] {
  return results.sort(compareResults).slice(0, RESULT_CAP);
}

/** Adds database results of one connection, skipping names that connection already has. */
class DatabaseCollector {
  readonly results: SearchResult[] = [];
  private readonly seen = new Set<string>();

  add(result: SearchResult): void {
    const key = `${result.connectionId ?? ''}\u0000${result.name}`;
    if (this.seen.has(key)) return;
    this.seen.add(key);
    this.results.push(result);
  }
}

function knownDatabaseResults(
  collector: DatabaseCollector,
  connection: ConnectionConfig,
  cached: readonly string[] | undefined,
  tokens: readonly string[],
  bonus: number,
  fallbackColor?: string,
): void {
  const schema = connectionDisplayName(connection);
  for (const name of knownDatabaseNames(connection, cached)) {
    if (!mayMatch(name, tokens)) continue;
    const match = matchScore(name, tokens);
    if (!match) continue;
    const color = connection.color || fallbackColor;
    collector.add({
      type: 'database',
      name,
      schema,
      parent: connection.id,
      connectionId: connection.id,
      ...(color ? { color } : {}),
      score: match.score + bonus,
    });
  }
}

export interface ScriptEntry {
  id: string;
  name: string;
  folderPath: string;
}

export interface WorkspaceSearchInput {
  query: string;
  /** The project's saved connection id, its display name and colour. */
  project: { connectionId: string; name: string; color?: string };
  /** Names from the server when the palette opened. */
  serverDatabases: readonly string[];
  connections: readonly ConnectionConfig[];
  cachedDatabases: Readonly<Record<string, readonly string[]>>;
  scripts: readonly ScriptEntry[];
  selectedDatabase: string;
  tables: readonly string[];
}

export function searchWorkspace(input: WorkspaceSearchInput): SearchResult[] {
  const tokens = searchTokens(input.query);
  if (!searchable(tokens)) return [];
  const { project } = input;
  const databases = new DatabaseCollector();
  const ownColor = input.connections.find((conn) => conn.id === project.connectionId)?.color || project.color;
  for (const name of rankMatches(candidates(input.serverDatabases, tokens), tokens, (db) => db).slice(0, SERVER_DATABASE_CAP)) {
    databases.add({
      type: 'database',
      name,
      schema: project.name,
      parent: project.connectionId,
      connectionId: project.connectionId,
      ...(ownColor ? { color: ownColor } : {}),
      score: (matchScore(name, tokens)?.score ?? 0) + SERVER_DATABASE_BONUS,
    });
  }
  for (const connection of input.connections) {
    const own = connection.id === project.connectionId;
    knownDatabaseResults(databases, connection, input.cachedDatabases[connection.id], tokens, own ? OWN_CONNECTION_BONUS : 0, project.color);
  }

  const scripts: SearchResult[] = [];
  for (const script of input.scripts) {
    if (!mayMatch(script.name, tokens)) continue;
    const match = matchScore(script.name, tokens);
    if (match) scripts.push({ type: 'script', name: script.name, schema: script.folderPath, parent: script.id, score: match.score });
  }
  scripts.sort((a, b) => b.score - a.score || collator.compare(a.name, b.name));

  // Best matches first, so an exact name is never cut off by the cap.
  const tables = rankMatches(candidates(input.tables, tokens), tokens, (table) => table)
    .slice(0, TABLE_CAP)
    .map<SearchResult>((name) => ({
      type: 'table',
      name,
      schema: input.selectedDatabase,
      parent: input.selectedDatabase,
      score: matchScore(name, tokens)?.score ?? 0,
    }));

  return mergeResults([...databases.results, ...scripts.slice(0, SCRIPT_CAP), ...tables]);
}

export interface ConnectionSearchInput {
  query: string;
  /** In the sidebar's order. */
  connections: readonly ConnectionConfig[];
  cachedDatabases: Readonly<Record<string, readonly string[]>>;
}

export function searchConnections(input: ConnectionSearchInput): SearchResult[] {
  const tokens = searchTokens(input.query);
  if (!searchable(tokens)) return [];
  const results: SearchResult[] = [];
  const databases = new DatabaseCollector();
  for (const connection of input.connections) {
    const address = connectionHostPort(connection);
    const byName = matchScore(connectionDisplayName(connection), tokens);
    const byAddress = matchScore(address, tokens);
    const best = Math.max(byName?.score ?? -1, byAddress?.score ?? -1);
    if (best >= 0) {
      results.push({
        type: 'connection',
        name: connectionDisplayName(connection),
        schema: address,
        parent: connection.id,
        connectionId: connection.id,
        ...(connection.color ? { color: connection.color } : {}),
        score: best + CONNECTION_BONUS,
      });
    }
    knownDatabaseResults(databases, connection, input.cachedDatabases[connection.id], tokens, 0);
  }
  return mergeResults([...databases.results, ...results]);
}

/** Identifies the choice being opened: type, connection id or parent, and name. */
export function openingKey(result: SearchResult): string {
  return `${result.type}:${result.connectionId ?? result.parent}:${result.name}`;
}
