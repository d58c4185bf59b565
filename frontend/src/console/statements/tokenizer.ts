import { commentEnd, isAsciiLetter, isDigit, quotedEnd } from './scanner.ts';
import type { SqlToken } from './types.ts';

const BACKTICK = 96;

function isWordChar(c: number): boolean {
  // "@" and "$" for variables; non-ASCII characters are name characters to MySQL.
  return isAsciiLetter(c) || isDigit(c) || c === 95 || c === 64 || c === 36 || c >= 0x80;
}

/**
 * The light tokenizer of the row-limit utilities. Comments and literals are read the way
 * the server reads them, so that text rebuilt from tokens never turns a comment or a
 * literal into code.
 */
export function tokenizeSql(sql: string): SqlToken[] {
  const tokens: SqlToken[] = [];
  const n = sql.length;
  let depth = 0;
  let i = 0;
  while (i < n) {
    const c = sql.charCodeAt(i);
    // The server treats control characters as white space too.
    if (c <= 32 || c === 127) {
      i++;
      continue;
    }
    const ce = commentEnd(sql, i);
    if (ce >= 0) {
      i = ce;
      continue;
    }
    const start = i;
    let kind: SqlToken['kind'] = 'symbol';
    if (c === 39 || c === 34 || c === BACKTICK) {
      i = quotedEnd(sql, i, c !== BACKTICK);
      kind = 'value';
    } else if (isDigit(c)) {
      while (i < n && (isDigit(sql.charCodeAt(i)) || sql.charCodeAt(i) === 46)) i++;
      kind = 'value';
    } else if (isWordChar(c)) {
      while (i < n && isWordChar(sql.charCodeAt(i))) i++;
      kind = 'word';
    } else {
      i++;
    }
    let tokenDepth = depth;
    if (c === 40) depth++;
    else if (c === 41) tokenDepth = depth = Math.max(0, depth - 1);
    tokens.push({ text: sql.slice(start, i), start, end: i, depth: tokenDepth, kind });
  }
  return tokens;
}
