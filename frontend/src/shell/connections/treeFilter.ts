// Filtering, ordering and highlighting of the connections tree. Pure functions so the
// rules can be checked without a page.

import type { ConnectionConfig } from '../../bridge/records.ts';

const collator = new Intl.Collator(undefined, { sensitivity: 'base' });

/** Locale-aware order that ignores case and accents. */
export function compareNames(a: string | undefined, b: string | undefined): number {
  return collator.compare(a ?? '', b ?? '');
}

export function sortNames(names: readonly string[]): string[] {
  return [...names].sort(compareNames);
}

export function sortConnections(connections: readonly ConnectionConfig[]): ConnectionConfig[] {
  return [...connections].sort((a, b) => compareNames(a.name, b.name));
}

/** Trimmed, lower-cased, split at white space; an empty filter has no tokens. */
export function filterTokens(search: string): string[] {
  return search.trim().toLowerCase().split(/\s+/).filter((token) => token !== '');
}

export function matchesAllTokens(text: string, tokens: readonly string[]): boolean {
  const lowered = text.toLowerCase();
  return tokens.every((token) => lowered.includes(token));
}

/** Name, host and user, present parts joined by single spaces. */
export function connectionSearchText(connection: ConnectionConfig): string {
  return [connection.name, connection.host, connection.user].filter((part) => !!part).join(' ');
}

/**
 * A database matches when the tokens are all found in its connection's text or its own
 * name, at least one of them in its own name. So "prod ord" finds orders under prod-eu,
 * while "prod" alone finds the connection without unfolding every database of it.
 */
export function databaseMatches(connectionText: string, database: string, tokens: readonly string[]): boolean {
  if (tokens.length === 0) return false;
  const lowered = database.toLowerCase();
  if (!tokens.some((token) => lowered.includes(token))) return false;
  return matchesAllTokens(`${connectionText} ${database}`, tokens);
}

/** Cached names and the names in the recent list, once each. */
export function knownDatabases(connection: ConnectionConfig, cached: readonly string[] | undefined): string[] {
  const names = new Set(cached ?? []);
  for (const name of Object.keys(connection.recentDatabases ?? {})) names.add(name);
  return [...names];
}

export type TreeChildren =
  | { kind: 'databases'; names: string[] }
  | { kind: 'loading' }
  | { kind: 'failed' }
  | { kind: 'empty' };

export interface TreeConnectionNode {
  connection: ConnectionConfig;
  expanded: boolean;
  /** Present only while expanded. */
  children: TreeChildren | null;
}

export interface TreeInput {
  connections: readonly ConnectionConfig[];
  expanded: ReadonlySet<string>;
  databases: Readonly<Record<string, readonly string[]>>;
  loading: ReadonlySet<string>;
  search: string;
}

export interface TreeView {
  tokens: string[];
  nodes: TreeConnectionNode[];
}

function childrenOf(id: string, input: TreeInput): TreeChildren {
  if (input.loading.has(id)) return { kind: 'loading' };
  const cached = input.databases[id];
  if (cached === undefined) return { kind: 'failed' };
  if (cached.length > 0) return { kind: 'databases', names: sortNames(cached) };
  return { kind: 'empty' };
}

export function buildConnectionTree(input: TreeInput): TreeView {
  const tokens = filterTokens(input.search);
  const nodes: TreeConnectionNode[] = [];
  for (const connection of sortConnections(input.connections)) {
    const id = connection.id;
    if (tokens.length > 0) {
      const text = connectionSearchText(connection);
      const matching = knownDatabases(connection, input.databases[id]).filter((db) =>
        databaseMatches(text, db, tokens),
      );
      if (matching.length > 0) {
        nodes.push({ connection, expanded: true, children: { kind: 'databases', names: sortNames(matching) } });
        continue;
      }
      if (!matchesAllTokens(text, tokens)) continue;
    }
    const expanded = input.expanded.has(id);
    nodes.push({ connection, expanded, children: expanded ? childrenOf(id, input) : null });
  }
  return { tokens, nodes };
}

export interface HighlightSegment {
  text: string;
  match: boolean;
}

// Lower-cases unit by unit so that positions in the lowered text stay those of the
// original (a few characters grow when lower-cased as a whole string).
function lowerKeepingLength(text: string): string {
  let out = '';
  for (const unit of text) {
    const lowered = unit.toLowerCase();
    out += lowered.length === unit.length ? lowered : unit;
  }
  return out;
}

/** Splits text into marked and plain runs; every occurrence of every token is marked. */
export function highlightSegments(text: string, tokens: readonly string[]): HighlightSegment[] {
  if (text === '') return [];
  const marked = new Array<boolean>(text.length).fill(false);
  const lowered = lowerKeepingLength(text);
  const ordered = [...new Set(tokens)].filter((token) => token !== '').sort((a, b) => b.length - a.length);
  for (const token of ordered) {
    let from = 0;
    for (;;) {
      const at = lowered.indexOf(token, from);
      if (at < 0) break;
      for (let i = at; i < at + token.length; i++) marked[i] = true;
      from = at + 1;
    }
  }
  const segments: HighlightSegment[] = [];
  let start = 0;
  for (let i = 1; i <= text.length; i++) {
    if (i === text.length || marked[i] !== marked[start]) {
      segments.push({ text: text.slice(start, i), match: marked[start] === true });
      start = i;
    }
  }
  return segments;
}
