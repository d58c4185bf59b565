import { splitStatements } from './split.ts';
import { tokenizeSql } from './tokenizer.ts';
import type { SqlToken } from './types.ts';

const DEFAULT_LIMIT = 200;
const MAXIMUM_LIMIT = 10000;
const COUNT_PREFIX = 'SELECT COUNT(*) AS total FROM (\n';
const COUNT_SUFFIX = '\n) AS pellory_count_source;';

const upper = (token: SqlToken | undefined): string => (token?.kind === 'word' ? token.text.toUpperCase() : '');
const topLevelWords = (tokens: SqlToken[]): string[] =>
  tokens.filter((t) => t.kind === 'word' && t.depth === 0).map((t) => t.text.toUpperCase());

function isNumber(token: SqlToken | undefined): boolean {
  if (token === undefined || token.kind !== 'value') return false;
  for (let i = 0; i < token.text.length; i++) {
    const c = token.text.charCodeAt(i);
    if (c < 48 || c > 57) return false;
  }
  return true;
}

/**
 * Whether `text` reads as exactly these tokens. Every rewrite below is checked this way: a
 * seam that would glue characters into a comment or open a literal changes the tokens.
 */
function readsAs(text: string, expected: readonly string[]): boolean {
  const tokens = tokenizeSql(text);
  return tokens.length === expected.length && tokens.every((t, k) => t.text === expected[k]);
}

const texts = (tokens: readonly SqlToken[]): string[] => tokens.map((t) => t.text);

function selectTokens(tokens: SqlToken[]): boolean {
  const words = topLevelWords(tokens);
  if (words[0] === 'SELECT') return true;
  if (words[0] !== 'WITH') return false;
  return words.find((w) => w === 'SELECT' || w === 'UPDATE' || w === 'INSERT' || w === 'DELETE' || w === 'REPLACE') === 'SELECT';
}

const limitTokens = (tokens: SqlToken[]): boolean => tokens.some((t) => t.depth === 0 && upper(t) === 'LIMIT');

export function isSelectStatement(sql: string): boolean {
  return selectTokens(tokenizeSql(sql));
}

export function hasTopLevelLimit(sql: string): boolean {
  return limitTokens(tokenizeSql(sql));
}

/** Drops a final ";" (comments after it stay), unless that would change how the rest reads. */
export function stripTrailingSemicolon(sql: string): string {
  const s = sql.trim();
  const tokens = tokenizeSql(s);
  const last = tokens[tokens.length - 1];
  if (last === undefined || last.text !== ';') return s;
  const stripped = (s.slice(0, last.start) + s.slice(last.end)).trim();
  // "1 --;" would become "1 --", a comment; keep the semicolon then.
  return readsAs(stripped, texts(tokens.slice(0, -1))) ? stripped : s;
}

export function normalizeRowLimit(value: unknown, maximum = MAXIMUM_LIMIT): number {
  const max = Number.isFinite(maximum) ? Math.max(1, Math.floor(maximum)) : MAXIMUM_LIMIT;
  if (typeof value !== 'number' || !Number.isFinite(value)) return Math.min(DEFAULT_LIMIT, max);
  return Math.min(max, Math.max(1, Math.floor(value)));
}

/** The first top-level FOR UPDATE / FOR SHARE / LOCK IN SHARE MODE clause, or -1. */
function lockingClause(tokens: SqlToken[]): number {
  return tokens.findIndex((t, k) => {
    if (t.depth !== 0) return false;
    const word = upper(t);
    const next = upper(tokens[k + 1]);
    // FOR alone is not enough: MariaDB's FROM t FOR SYSTEM_TIME … belongs before the LIMIT.
    return (word === 'FOR' && (next === 'UPDATE' || next === 'SHARE')) || (word === 'LOCK' && next === 'IN');
  });
}

/**
 * Adds "LIMIT n" to a SELECT without a top-level LIMIT (before a locking clause) and ends
 * the statement with ";". Trailing comments stay after the semicolon.
 */
export function applyRowLimit(sql: string, limit: unknown): { query: string; limitApplied: boolean } {
  const n = normalizeRowLimit(limit);
  const s = stripTrailingSemicolon(sql);
  const tokens = tokenizeSql(s);
  const bodyEnd = tokens[tokens.length - 1]?.end ?? 0;
  const body = s.slice(0, bodyEnd);
  const tail = s.slice(bodyEnd);
  const unchanged = (): { query: string; limitApplied: boolean } => {
    const query = body + ';' + tail;
    // An unterminated literal would swallow the semicolon; send the text as written then.
    return { query: readsAs(query, [...texts(tokens), ';']) ? query : sql.trim(), limitApplied: false };
  };
  if (!selectTokens(tokens) || limitTokens(tokens)) return unchanged();

  const lock = lockingClause(tokens);
  const split = lock < 0 ? bodyEnd : tokens[lock]!.start;
  const head = body.slice(0, split).trimEnd();
  const locking = body.slice(split);
  const query = head + '\nLIMIT ' + n + (locking === '' ? '' : '\n' + locking) + ';' + tail;
  const before = lock < 0 ? tokens : tokens.slice(0, lock);
  const after = lock < 0 ? [] : tokens.slice(lock);
  if (!readsAs(query, [...texts(before), 'LIMIT', String(n), ...texts(after), ';'])) return unchanged();
  return { query, limitApplied: true };
}

/** Removes the first top-level "LIMIT n" (with ", m" or "OFFSET m") from a statement. */
export function stripLimit(sql: string): string {
  const s = stripTrailingSemicolon(sql);
  const tokens = tokenizeSql(s);
  const at = tokens.findIndex((t, k) => t.depth === 0 && upper(t) === 'LIMIT' && isNumber(tokens[k + 1]));
  if (at < 0) return s;
  let last = at + 1;
  const more = tokens[last + 1];
  if ((more?.text === ',' || upper(more) === 'OFFSET') && isNumber(tokens[last + 2])) last += 2;
  const result = (s.slice(0, tokens[at]!.start).trimEnd() + '\n' + s.slice(tokens[last]!.end).trimStart()).trim();
  const kept = [...tokens.slice(0, at), ...tokens.slice(last + 1)];
  return readsAs(result, texts(kept)) ? result : s;
}

/** The last statement of a text, without its LIMIT when it is a SELECT. */
export function lastStatementWithoutLimit(text: string): string | null {
  const statements = splitStatements(text, false);
  const last = statements[statements.length - 1];
  if (last === undefined) return null;
  return isSelectStatement(last.sql) ? stripLimit(last.sql) : last.sql;
}

/** A query counting the rows of a SELECT, or null for any other statement. */
export function buildCountQuery(sql: string): string | null {
  const s = stripTrailingSemicolon(sql);
  const tokens = tokenizeSql(s);
  if (!selectTokens(tokens)) return null;
  const query = COUNT_PREFIX + s + COUNT_SUFFIX;
  const expected = [...texts(tokenizeSql(COUNT_PREFIX)), ...texts(tokens), ...texts(tokenizeSql(COUNT_SUFFIX))];
  return readsAs(query, expected) ? query : null;
}
