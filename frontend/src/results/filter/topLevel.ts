// Reading a WHERE-bar text at its top level: outside comments, quoted text and parentheses,
// with the one SQL lexer (so "5--1" is arithmetic and "# …" a comment, as the server reads them).

import { SqlLexer } from '../../sql/index.ts';

const COMMA = 44;
const DOT = 46;

export interface TopLevelWord {
  /** The word lower-cased. */
  word: string;
  start: number;
  end: number;
}

export interface TopLevelScan {
  /** Words outside parentheses that are not part of a qualified name (t.order). */
  words: TopLevelWord[];
  /** Offsets of commas outside parentheses, quotes and comments. */
  commas: number[];
}

export function scanTopLevel(text: string): TopLevelScan {
  const words: TopLevelWord[] = [];
  const commas: number[] = [];
  const lexer = new SqlLexer(text);
  let afterDot = false;
  let pending: TopLevelWord | null = null;
  while (lexer.next()) {
    const dot = lexer.isSymbol(DOT);
    // A word followed by a dot names a table or database, not a keyword.
    if (pending && !dot) words.push(pending);
    pending = null;
    if (lexer.depth === 0) {
      if (lexer.kind === 'word' && !afterDot) pending = { word: lexer.text().toLowerCase(), start: lexer.start, end: lexer.end };
      else if (lexer.isSymbol(COMMA)) commas.push(lexer.start);
    }
    afterDot = dot;
  }
  if (pending) words.push(pending);
  return { words, commas };
}

/** Splits at top-level commas into trimmed, non-empty pieces. */
export function splitTopLevelCommas(text: string): string[] {
  const { commas } = scanTopLevel(text);
  const pieces: string[] = [];
  let from = 0;
  for (const at of [...commas, text.length]) {
    const piece = text.slice(from, at).trim();
    if (piece) pieces.push(piece);
    from = at + 1;
  }
  return pieces;
}
