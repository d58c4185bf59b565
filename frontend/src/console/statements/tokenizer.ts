import {
  BACKTICK,
  DOUBLE_QUOTE,
  QUOTE,
  commentEnd,
  isAsciiLetter,
  isDigit,
  isServerSpace,
  quotedEnd,
} from './scanner.ts';
import type { SqlToken } from './types.ts';

function isWordChar(c: number): boolean {
  // "@" and "$" for variables; non-ASCII characters are name characters to MySQL.
  return isAsciiLetter(c) || isDigit(c) || c === 95 || c === 64 || c === 36 || c >= 0x80;
}

/**
 * The light tokenizer of the row-limit utilities, as a cursor so that long statements cost
 * no token objects. Comments and literals are read the way the server reads them, so that
 * text rebuilt from tokens never turns a comment or a literal into code.
 */
export class SqlLexer {
  start = 0;
  end = 0;
  depth = 0;
  kind: SqlToken['kind'] = 'symbol';
  private pos: number;
  private level = 0;

  constructor(
    readonly sql: string,
    from = 0,
  ) {
    this.pos = from;
  }

  /** Moves to the next token; false at the end. */
  next(): boolean {
    const sql = this.sql;
    const n = sql.length;
    let i = this.pos;
    while (i < n) {
      const c = sql.charCodeAt(i);
      // The server treats control characters as white space too.
      if (isServerSpace(c)) {
        i++;
        continue;
      }
      const ce = commentEnd(sql, i);
      if (ce >= 0) {
        i = ce;
        continue;
      }
      this.start = i;
      this.kind = 'symbol';
      if (c === QUOTE || c === DOUBLE_QUOTE || c === BACKTICK) {
        i = quotedEnd(sql, i, c !== BACKTICK);
        this.kind = 'value';
      } else if (isDigit(c)) {
        while (i < n && (isDigit(sql.charCodeAt(i)) || sql.charCodeAt(i) === 46)) i++;
        this.kind = 'value';
      } else if (isWordChar(c)) {
        while (i < n && isWordChar(sql.charCodeAt(i))) i++;
        this.kind = 'word';
      } else {
        i++;
      }
      this.depth = this.level;
      if (c === 40) this.level++;
      else if (c === 41) this.depth = this.level = Math.max(0, this.level - 1);
      this.end = this.pos = i;
      return true;
    }
    this.pos = n;
    return false;
  }

  text(): string {
    return this.sql.slice(this.start, this.end);
  }

  /** Whether the token is the word `upper` (given in upper case), in any case. */
  isWord(upper: string): boolean {
    if (this.kind !== 'word' || this.end - this.start !== upper.length) return false;
    for (let k = 0; k < upper.length; k++) {
      let c = this.sql.charCodeAt(this.start + k);
      if (c >= 97 && c <= 122) c -= 32;
      if (c !== upper.charCodeAt(k)) return false;
    }
    return true;
  }

  isSymbol(code: number): boolean {
    return this.kind === 'symbol' && this.sql.charCodeAt(this.start) === code;
  }

  isNumber(): boolean {
    if (this.kind !== 'value') return false;
    for (let k = this.start; k < this.end; k++) if (!isDigit(this.sql.charCodeAt(k))) return false;
    return true;
  }

  sameAs(other: SqlLexer): boolean {
    const length = this.end - this.start;
    if (length !== other.end - other.start) return false;
    for (let k = 0; k < length; k++) {
      if (this.sql.charCodeAt(this.start + k) !== other.sql.charCodeAt(other.start + k)) return false;
    }
    return true;
  }
}

export function tokenizeSql(sql: string): SqlToken[] {
  const tokens: SqlToken[] = [];
  const lexer = new SqlLexer(sql);
  while (lexer.next()) {
    tokens.push({ text: lexer.text(), start: lexer.start, end: lexer.end, depth: lexer.depth, kind: lexer.kind });
  }
  return tokens;
}
