import { keywordAt } from './keywords.ts';

// Lexical building blocks shared by the statement splitter and the light tokenizer.
// Every helper returns an end offset so callers can skip whole sections in one step.

export const TAB = 9;
export const LF = 10;
export const CR = 13;
export const SPACE = 32;
export const SEMICOLON = 59;
export const QUOTE = 39;
export const DOUBLE_QUOTE = 34;
export const BACKTICK = 96;
const HASH = 35;
const DOLLAR = 36;
const BACKSLASH = 92;
const DASH = 45;
const SLASH = 47;
const STAR = 42;
const OPEN_BRACKET = 91;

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

// MySQL reads letters, digits, "_", "$" and any non-ASCII character as one name, so a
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

// MySQL only reads "--" as a comment when a blank or control character (or the end of
// the text) follows; "5--1" is five minus minus one.
export function isDashComment(text: string, i: number): boolean {
  if (text.charCodeAt(i) !== DASH || text.charCodeAt(i + 1) !== DASH) return false;
  if (i + 2 >= text.length) return true;
  return isServerSpace(text.charCodeAt(i + 2));
}

/** Blanks and control characters: what the server skips between tokens. */
export function isServerSpace(c: number): boolean {
  return c <= SPACE || c === 127;
}

/** Line comments run up to (not including) the next line feed, as the server reads them. */
export function lineCommentEnd(text: string, i: number): number {
  const j = text.indexOf('\n', i);
  return j < 0 ? text.length : j;
}

/** End of a comment starting at `i`, or -1 when none starts there. */
export function commentEnd(text: string, i: number): number {
  const c = text.charCodeAt(i);
  if (c === HASH || (c === DASH && isDashComment(text, i))) return lineCommentEnd(text, i);
  if (c === SLASH && text.charCodeAt(i + 1) === STAR) {
    const j = text.indexOf('*/', i + 2);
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
      if (text.charCodeAt(j + 1) !== quote) return j + 1;
      j += 2;
    } else {
      j++;
    }
  }
  return n;
}

/** Length of a dollar tag ("$", letters/digits/underscores, "$") at `i`, or 0. */
export function dollarTagLength(text: string, i: number): number {
  if (text.charCodeAt(i) !== DOLLAR) return 0;
  // Inside a name ("a$$b") a dollar sign is part of the name, not a quote.
  if (i > 0 && isNamePart(text.charCodeAt(i - 1))) return 0;
  let j = i + 1;
  while (j < text.length) {
    const c = text.charCodeAt(j);
    if (!isAsciiLetter(c) && !isDigit(c) && c !== 95) break;
    j++;
  }
  return text.charCodeAt(j) === DOLLAR ? j + 1 - i : 0;
}

/**
 * End of a string, quoted identifier, bracketed or dollar-quoted section opening at `i`,
 * or -1 when none opens there. Double-quoted text takes backslash escapes as MySQL's
 * default mode does, so "a\"; b" stays one string.
 */
export function quotedSectionEnd(text: string, i: number, dollars: boolean): number {
  const c = text.charCodeAt(i);
  if (c === QUOTE || c === DOUBLE_QUOTE) return quotedEnd(text, i, true);
  if (c === BACKTICK) return quotedEnd(text, i, false);
  if (c === OPEN_BRACKET) {
    const j = text.indexOf(']', i + 1);
    return j < 0 ? text.length : j + 1;
  }
  if (c === DOLLAR && dollars) {
    const tag = dollarTagLength(text, i);
    if (tag === 0) return -1;
    const j = text.indexOf(text.slice(i, i + tag), i + tag);
    return j < 0 ? text.length : j + tag;
  }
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
