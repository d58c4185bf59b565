// The word at the caret, and whether the caret sits where nothing can be completed
// (inside a comment or a string).

import { SqlLexer } from '../../../sql/index.ts';

export interface CaretWord {
  prefix: string;
  /** Word start; includes the opening backtick of a quoted word. */
  start: number;
  /** Word end (exclusive); includes the closing backtick when there is one. */
  end: number;
  quoted: boolean;
  /** A quoted word has its closing backtick. */
  closed: boolean;
}

const WORD_CHAR = /[\p{L}\p{N}_$]/u;

export function isWordChar(char: string | undefined): boolean {
  return char !== undefined && WORD_CHAR.test(char);
}

/** Null when the caret is inside a comment or a single- or double-quoted string (read by the one SQL lexer). */
export function caretWord(text: string, caret: number): CaretWord | null {
  const lexer = new SqlLexer(text, 0, true);
  while (lexer.next() && lexer.start < caret) {
    const { start, end, kind, closed } = lexer;
    const holds = caret < end || (caret === end && !closed);
    if (kind === 'comment') {
      // A line comment runs to its line's end: the caret there is still in it.
      const line = text.charCodeAt(start) !== 47;
      if (caret < end || (caret === end && (line || !closed))) return null;
    } else if (kind === 'string' || kind === 'execOpen') {
      if (holds) return null;
    } else if (kind === 'name' && holds) {
      return {
        prefix: text.slice(start + 1, caret).replaceAll('``', '`'),
        start,
        end,
        quoted: true,
        closed,
      };
    }
  }
  let start = caret;
  while (start > 0 && isWordChar(text[start - 1])) start -= 1;
  let end = caret;
  while (end < text.length && isWordChar(text[end])) end += 1;
  return { prefix: text.slice(start, caret), start, end, quoted: false, closed: false };
}

/** Characters outside the Basic Multilingual Plane become two underscores, so offsets keep lining up. */
export function replaceAstral(text: string): string {
  return text.replace(/[\u{10000}-\u{10FFFF}]/gu, '__');
}
