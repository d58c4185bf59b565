import { keywordAt } from './keywords.ts';

// Lexical building blocks of the lexer and the statement splitter, read as the server reads
// them in its default mode. Every helper returns an end offset so callers skip whole sections
// in one step.

export const TAB = 9;
export const LF = 10;
export const CR = 13;
export const SPACE = 32;
export const SEMICOLON = 59;
export const QUOTE = 39;
export const DOUBLE_QUOTE = 34;
export const BACKTICK = 96;
export const HASH = 35;
export const DOLLAR = 36;
export const BACKSLASH = 92;
export const DASH = 45;
export const SLASH = 47;
export const STAR = 42;
export const BANG = 33;
export const OPEN_PAREN = 40;
export const CLOSE_PAREN = 41;
export const DOT = 46;
export const AT = 64;

export function isBlank(c: number): boolean {
  return c === SPACE || c === TAB || c === LF || c === CR;
}

export function isAsciiLetter(c: number): boolean {
  return (c >= 65 && c <= 90) || (c >= 97 && c <= 122);
}

export function isDigit(c: number): boolean {
  return c >= 48 && c <= 57;
}

export function isWordStart(c: number): boolean {
  return isAsciiLetter(c) || c === 95;
}

// The server reads letters, digits, "_", "$" and any non-ASCII character as one name, so a
// keyword only counts when it is the whole run (SELECTED or a$begin are names).
export function isNamePart(c: number): boolean {
  return isAsciiLetter(c) || isDigit(c) || c === 95 || c === DOLLAR || c >= 0x80;
}

/** End of the run of name characters starting at `i`. */
export function nameEnd(text: string, i: number): number {
  let j = i;
  while (j < text.length && isNamePart(text.charCodeAt(j))) j++;
  return j;
}

export function trimBlanks(text: string): string {
  let a = 0;
  let b = text.length;
  while (a < b && isBlank(text.charCodeAt(a))) a++;
  while (b > a && isBlank(text.charCodeAt(b - 1))) b--;
  return text.slice(a, b);
}

/** Blanks and control characters: what the server skips between tokens. */
export function isServerSpace(c: number): boolean {
  return c <= SPACE || c === 127;
}

// The server only reads "--" as a comment when a blank or control character (or the end of
// the text) follows; "5--1" is five minus minus one.
export function isDashComment(text: string, i: number): boolean {
  if (text.charCodeAt(i) !== DASH || text.charCodeAt(i + 1) !== DASH) return false;
  if (i + 2 >= text.length) return true;
  return isServerSpace(text.charCodeAt(i + 2));
}

/** Line comments run up to (not including) the next line feed, as the server reads them. */
export function lineCommentEnd(text: string, i: number): number {
  const j = text.indexOf('\n', i);
  return j < 0 ? text.length : j;
}

/**
 * Length of an executable comment's opener at `i` ("/*!", "/*M!", each with an optional
 * version number), or 0. The server runs what such a comment holds, so it is code.
 */
export function executableOpenerLength(text: string, i: number): number {
  if (text.charCodeAt(i) !== SLASH || text.charCodeAt(i + 1) !== STAR) return 0;
  let j = i + 2;
  if (text.charCodeAt(j) === 77 && text.charCodeAt(j + 1) === BANG) j++;
  if (text.charCodeAt(j) !== BANG) return 0;
  j++;
  while (j < text.length && j - i < 10 && isDigit(text.charCodeAt(j))) j++;
  return j - i;
}

/** Whether "*\/" closes something at `i`. */
export function isCommentClose(text: string, i: number): boolean {
  return text.charCodeAt(i) === STAR && text.charCodeAt(i + 1) === SLASH;
}

/**
 * End of a comment starting at `i`, or -1 when none starts there. Executable comments are not
 * comments: their opener is code (see executableOpenerLength).
 */
export function commentEnd(text: string, i: number): number {
  const c = text.charCodeAt(i);
  if (c === HASH || (c === DASH && isDashComment(text, i))) return lineCommentEnd(text, i);
  if (c === SLASH && text.charCodeAt(i + 1) === STAR && executableOpenerLength(text, i) === 0) {
    const j = text.indexOf('*/', i + 2);
    scan.closed = j >= 0;
    return j < 0 ? text.length : j + 2;
  }
  return -1;
}

/**
 * End of the quote-delimited text opening at `i`: a doubled quote stands for one, and with
 * `backslash` a backslash escapes the next character. Unterminated runs to the end.
 */
export function quotedEnd(text: string, i: number, backslash: boolean): number {
  const quote = text.charCodeAt(i);
  const n = text.length;
  let j = i + 1;
  while (j < n) {
    const c = text.charCodeAt(j);
    if (c === BACKSLASH && backslash) {
      j += 2;
    } else if (c === quote) {
      if (text.charCodeAt(j + 1) !== quote) {
        scan.closed = true;
        return j + 1;
      }
      j += 2;
    } else {
      j++;
    }
  }
  scan.closed = false;
  return n;
}

/** Whether the last quoted text or block comment read had its closing mark. */
export const scan = { closed: true };

/**
 * End of a string or quoted identifier opening at `i`, or -1 when none opens there.
 * Double-quoted text takes backslash escapes as the server's default mode does, so
 * "a\"; b" stays one string; backticks take none.
 */
export function quotedSectionEnd(text: string, i: number): number {
  const c = text.charCodeAt(i);
  if (c === QUOTE || c === DOUBLE_QUOTE) return quotedEnd(text, i, true);
  if (c === BACKTICK) return quotedEnd(text, i, false);
  return -1;
}

/** Start of the last line beginning inside [from, to), or `current` when none does. */
export function lineStartAfter(text: string, from: number, to: number, current: number): number {
  for (let j = to - 1; j >= from; j--) {
    if (text.charCodeAt(j) === LF) return j + 1;
  }
  return current;
}

/** The keyword after `i`, skipping blanks and comments; OTHER_WORD for any other word, null when no word follows. */
export function nextKeyword(text: string, i: number): string | null {
  const n = text.length;
  let j = i;
  while (j < n) {
    const c = text.charCodeAt(j);
    if (isBlank(c)) {
      j++;
      continue;
    }
    const ce = commentEnd(text, j);
    if (ce >= 0) {
      j = ce;
      continue;
    }
    return isWordStart(c) ? keywordAt(text, j, nameEnd(text, j)) : null;
  }
  return null;
}
