import { splitStatements } from './split.ts';
import { SEMICOLON, SqlLexer } from '../../sql/index.ts';

const DEFAULT_LIMIT = 200;
const MAXIMUM_LIMIT = 10000;
const COUNT_PREFIX = 'SELECT COUNT(*) AS total FROM (\n';
const COUNT_SUFFIX = '\n) AS pellory_count_source;';
const COMMA = 44;
const WITH_BODIES = ['SELECT', 'UPDATE', 'INSERT', 'DELETE', 'REPLACE'];

/** What the row-limit utilities need to know about a statement, gathered in one pass. */
interface Shape {
  select: boolean;
  limit: boolean;
  /** Start of the first top-level locking clause, or -1. */
  locking: number;
  lastStart: number;
  lastEnd: number;
  lastIsSemicolon: boolean;
}

function shapeOf(sql: string): Shape {
  const shape: Shape = { select: false, limit: false, locking: -1, lastStart: 0, lastEnd: 0, lastIsSemicolon: false };
  const lexer = new SqlLexer(sql);
  let firstWord = true;
  let withPending = false;
  let lockWord = '';
  let lockStart = -1;
  while (lexer.next()) {
    shape.lastStart = lexer.start;
    shape.lastEnd = lexer.end;
    shape.lastIsSemicolon = lexer.isSymbol(SEMICOLON);
    if (lexer.kind !== 'word' || lexer.depth !== 0) {
      lockWord = '';
      continue;
    }
    if (firstWord) {
      firstWord = false;
      shape.select = lexer.isWord('SELECT');
      withPending = lexer.isWord('WITH');
    } else if (withPending) {
      for (const w of WITH_BODIES) {
        if (lexer.isWord(w)) {
          shape.select = w === 'SELECT';
          withPending = false;
        }
      }
    }
    if (lexer.isWord('LIMIT')) shape.limit = true;
    // FOR alone is not enough: MariaDB's "FROM t FOR SYSTEM_TIME …" belongs before the LIMIT.
    if (
      shape.locking < 0 &&
      ((lockWord === 'FOR' && (lexer.isWord('UPDATE') || lexer.isWord('SHARE'))) || (lockWord === 'LOCK' && lexer.isWord('IN')))
    ) {
      shape.locking = lockStart;
    }
    lockWord = lexer.isWord('FOR') ? 'FOR' : lexer.isWord('LOCK') ? 'LOCK' : '';
    lockStart = lexer.start;
  }
  return shape;
}

/** Tokens of `text` that start in [from, to); literal inserts are whole texts. */
interface Part {
  text: string;
  from?: number;
  to?: number;
}

/**
 * Whether `result` reads as exactly the tokens of these parts. Every rewrite below is checked
 * this way: a seam that glues characters into a comment, or an open literal that swallows
 * what follows, changes the tokens.
 */
function readsAs(result: string, parts: readonly Part[]): boolean {
  const actual = new SqlLexer(result);
  for (const part of parts) {
    const to = part.to ?? part.text.length;
    const expected = new SqlLexer(part.text, part.from ?? 0);
    while (expected.next() && expected.start < to) {
      if (!actual.next() || !actual.sameAs(expected)) return false;
    }
  }
  return !actual.next();
}

export function isSelectStatement(sql: string): boolean {
  return shapeOf(sql).select;
}

export function hasTopLevelLimit(sql: string): boolean {
  return shapeOf(sql).limit;
}

/** Drops a final ";" (comments after it stay), unless that would change how the rest reads. */
export function stripTrailingSemicolon(sql: string): string {
  const s = sql.trim();
  const shape = shapeOf(s);
  if (!shape.lastIsSemicolon) return s;
  const stripped = (s.slice(0, shape.lastStart) + s.slice(shape.lastEnd)).trim();
  // "1 --;" would become "1 --", a comment; keep the semicolon then.
  return readsAs(stripped, [{ text: s, to: shape.lastStart }]) ? stripped : s;
}

export function normalizeRowLimit(value: unknown, maximum = MAXIMUM_LIMIT): number {
  const max = Number.isFinite(maximum) ? Math.max(1, Math.floor(maximum)) : MAXIMUM_LIMIT;
  if (typeof value !== 'number' || !Number.isFinite(value)) return Math.min(DEFAULT_LIMIT, max);
  return Math.min(max, Math.max(1, Math.floor(value)));
}

/**
 * Adds "LIMIT n" to a SELECT without a top-level LIMIT (before a locking clause) and ends
 * the statement with ";". Trailing comments stay after the semicolon.
 */
export function applyRowLimit(sql: string, limit: unknown): { query: string; limitApplied: boolean } {
  const n = normalizeRowLimit(limit);
  const s = stripTrailingSemicolon(sql);
  const shape = shapeOf(s);
  const body = s.slice(0, shape.lastEnd);
  const tail = s.slice(shape.lastEnd);
  const unchanged = (): { query: string; limitApplied: boolean } => {
    const query = body + ';' + tail;
    // An unterminated literal would swallow the semicolon; send the text as written then.
    return { query: readsAs(query, [{ text: s }, { text: ';' }]) ? query : sql.trim(), limitApplied: false };
  };
  if (!shape.select || shape.limit) return unchanged();

  const split = shape.locking < 0 ? shape.lastEnd : shape.locking;
  const clause = 'LIMIT ' + n;
  const locking = body.slice(split);
  const query = body.slice(0, split).trimEnd() + '\n' + clause + (locking === '' ? '' : '\n' + locking) + ';' + tail;
  const expected = [{ text: s, to: split }, { text: clause }, { text: s, from: split }, { text: ';' }];
  return readsAs(query, expected) ? { query, limitApplied: true } : unchanged();
}

/** Removes the first top-level "LIMIT n" (with ", m" or "OFFSET m") from a statement. */
export function stripLimit(sql: string): string {
  const s = stripTrailingSemicolon(sql);
  const lexer = new SqlLexer(s);
  while (lexer.next()) {
    if (lexer.depth !== 0 || !lexer.isWord('LIMIT')) continue;
    const from = lexer.start;
    const peek = new SqlLexer(s, lexer.end);
    if (!peek.next() || !peek.isInteger()) continue;
    let to = peek.end;
    if (peek.next() && (peek.isSymbol(COMMA) || peek.isWord('OFFSET')) && peek.next() && peek.isInteger()) to = peek.end;
    const result = (s.slice(0, from).trimEnd() + '\n' + s.slice(to).trimStart()).trim();
    return readsAs(result, [{ text: s, to: from }, { text: s, from: to }]) ? result : s;
  }
  return s;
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
  if (!isSelectStatement(s)) return null;
  const query = COUNT_PREFIX + s + COUNT_SUFFIX;
  return readsAs(query, [{ text: COUNT_PREFIX }, { text: s }, { text: COUNT_SUFFIX }]) ? query : null;
}
