// Reading a WHERE-bar text at its top level: outside comments, quoted text and parentheses.

const WORD_START = /[\p{L}_]/u;
const WORD_PART = /[\p{L}\p{N}_$]/u;
const BEFORE_KEYWORD = /[\s,()]/;

export interface TopLevelWord {
  /** The word lower-cased. */
  word: string;
  start: number;
  end: number;
}

export interface TopLevelScan {
  /** Words standing where a keyword may stand (after a blank, comma or parenthesis). */
  words: TopLevelWord[];
  /** Offsets of commas outside parentheses, quotes and comments. */
  commas: number[];
}

/** Index just past a quoted text that opens at `start` (backslash escapes, doubled quotes). */
function skipQuoted(text: string, start: number): number {
  const quote = text[start];
  let i = start + 1;
  while (i < text.length) {
    const char = text[i];
    if (char === '\\') {
      i += 2;
      continue;
    }
    if (char === quote) {
      if (text[i + 1] === quote) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    i += 1;
  }
  return text.length;
}

export function scanTopLevel(text: string): TopLevelScan {
  const words: TopLevelWord[] = [];
  const commas: number[] = [];
  let depth = 0;
  let i = 0;
  while (i < text.length) {
    const char = text.charAt(i);
    if (char === '-' && text[i + 1] === '-') {
      const end = text.indexOf('\n', i);
      i = end < 0 ? text.length : end + 1;
      continue;
    }
    if (char === '/' && text[i + 1] === '*') {
      const end = text.indexOf('*/', i + 2);
      i = end < 0 ? text.length : end + 2;
      continue;
    }
    if (char === "'" || char === '"' || char === '`') {
      i = skipQuoted(text, i);
      continue;
    }
    if (char === '(') depth += 1;
    else if (char === ')') depth = Math.max(0, depth - 1);
    else if (char === ',' && depth === 0) commas.push(i);
    else if (WORD_START.test(char)) {
      let end = i + 1;
      while (end < text.length && WORD_PART.test(text.charAt(end))) end += 1;
      const standsFree = i === 0 || BEFORE_KEYWORD.test(text.charAt(i - 1));
      const endsFree = end === text.length || BEFORE_KEYWORD.test(text.charAt(end));
      if (depth === 0 && standsFree && endsFree) words.push({ word: text.slice(i, end).toLowerCase(), start: i, end });
      i = end;
      continue;
    }
    i += 1;
  }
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
