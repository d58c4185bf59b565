import {
  AT,
  BACKTICK,
  CLOSE_PAREN,
  DOT,
  DOUBLE_QUOTE,
  OPEN_PAREN,
  QUOTE,
  commentEnd,
  executableOpenerLength,
  isCommentClose,
  isDigit,
  isNamePart,
  isServerSpace,
  nameEnd,
  quotedEnd,
  scan,
} from './chars.ts';

/**
 * - `word`: a name or keyword (letters, digits, "_", "$", non-ASCII; not only digits)
 * - `name`: a backtick-quoted identifier
 * - `string`: single- or double-quoted text, with its X / B / N prefix when it has one
 * - `number`: decimal, exponent, 0x… and 0b… numbers
 * - `variable`: @name, @@name
 * - `comment`: "#" and "-- " line comments, plain block comments
 * - `execOpen` / `execClose`: the marks of an executable comment, whose inside is code
 * - `symbol`: any other single character
 */
export type TokenKind = 'word' | 'name' | 'string' | 'number' | 'variable' | 'comment' | 'execOpen' | 'execClose' | 'symbol';

export interface SqlToken {
  kind: TokenKind;
  text: string;
  start: number;
  end: number;
  /** Parenthesis depth; "(" carries the depth before opening, ")" the depth after closing. */
  depth: number;
  /** False for a string, quoted name or block comment that runs to the end unclosed. */
  closed: boolean;
}

function isHex(c: number): boolean {
  return isDigit(c) || (c >= 65 && c <= 70) || (c >= 97 && c <= 102);
}

/** End of a number at `i` (a digit), or -1 when the run is a name that starts with digits. */
function numberEnd(text: string, i: number): number {
  const n = text.length;
  const second = text.charCodeAt(i + 1) | 0x20;
  if (text.charCodeAt(i) === 48 && (second === 120 || second === 98)) {
    const digit = second === 120 ? isHex : (c: number) => c === 48 || c === 49;
    let j = i + 2;
    while (j < n && digit(text.charCodeAt(j))) j++;
    if (j > i + 2 && !isNamePart(text.charCodeAt(j))) return j;
  }
  let j = i;
  while (j < n && isDigit(text.charCodeAt(j))) j++;
  if (text.charCodeAt(j) === DOT) {
    j++;
    while (j < n && isDigit(text.charCodeAt(j))) j++;
  }
  if ((text.charCodeAt(j) | 0x20) === 101) {
    let k = j + 1;
    const sign = text.charCodeAt(k);
    if (sign === 43 || sign === 45) k++;
    if (isDigit(text.charCodeAt(k))) {
      while (k < n && isDigit(text.charCodeAt(k))) k++;
      j = k;
    }
  }
  // 1abc is a name to the server.
  return isNamePart(text.charCodeAt(j)) ? -1 : j;
}

/** X'…', B'…' and N'…' literals are one token. */
function isLiteralPrefix(text: string, i: number, j: number): boolean {
  if (j !== i + 1 || text.charCodeAt(j) !== QUOTE) return false;
  const c = text.charCodeAt(i) | 0x20;
  return c === 120 || c === 98 || c === 110;
}

/**
 * The one SQL lexer, as a cursor so that long texts cost no token objects. Comments, quotes
 * and executable comments are read the way the server reads them, so text rebuilt from
 * tokens never turns a comment or a literal into code. Comments are skipped unless asked for.
 */
export class SqlLexer {
  start = 0;
  end = 0;
  depth = 0;
  kind: TokenKind = 'symbol';
  closed = true;
  private pos: number;
  private level = 0;
  private executable = false;

  constructor(
    readonly sql: string,
    from = 0,
    private readonly withComments = false,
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
      this.start = i;
      this.closed = true;
      this.depth = this.level;
      if (this.executable && isCommentClose(sql, i)) {
        this.executable = false;
        return this.finish('execClose', i + 2);
      }
      const opener = executableOpenerLength(sql, i);
      if (opener > 0) {
        this.executable = true;
        return this.finish('execOpen', i + opener);
      }
      const ce = commentEnd(sql, i);
      if (ce >= 0) {
        if (!this.withComments) {
          i = ce;
          continue;
        }
        this.closed = sql.charCodeAt(i) !== 47 || scan.closed;
        return this.finish('comment', ce);
      }
      if (c === QUOTE || c === DOUBLE_QUOTE || c === BACKTICK) {
        const end = quotedEnd(sql, i, c !== BACKTICK);
        this.closed = scan.closed;
        return this.finish(c === BACKTICK ? 'name' : 'string', end);
      }
      if (isDigit(c)) {
        const end = numberEnd(sql, i);
        if (end >= 0) return this.finish('number', end);
        return this.finish('word', nameEnd(sql, i));
      }
      if (c === AT) {
        let j = i + 1;
        if (sql.charCodeAt(j) === AT) j++;
        const end = nameEnd(sql, j);
        if (end > j) return this.finish('variable', end);
        return this.finish('symbol', i + 1);
      }
      if (isNamePart(c)) {
        const j = nameEnd(sql, i);
        if (isLiteralPrefix(sql, i, j)) {
          const end = quotedEnd(sql, j, true);
          this.closed = scan.closed;
          return this.finish('string', end);
        }
        return this.finish('word', j);
      }
      if (c === OPEN_PAREN) this.level++;
      else if (c === CLOSE_PAREN) this.depth = this.level = Math.max(0, this.level - 1);
      return this.finish('symbol', i + 1);
    }
    this.pos = n;
    return false;
  }

  private finish(kind: TokenKind, end: number): true {
    this.kind = kind;
    this.end = this.pos = end;
    return true;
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

  /** A plain run of digits. */
  isInteger(): boolean {
    if (this.kind !== 'number') return false;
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

  token(): SqlToken {
    return { kind: this.kind, text: this.text(), start: this.start, end: this.end, depth: this.depth, closed: this.closed };
  }
}

/** The tokens of a text; comments only with `withComments`. */
export function tokenize(sql: string, withComments = false): SqlToken[] {
  const tokens: SqlToken[] = [];
  const lexer = new SqlLexer(sql, 0, withComments);
  while (lexer.next()) tokens.push(lexer.token());
  return tokens;
}
