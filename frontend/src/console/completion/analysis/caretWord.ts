// The word at the caret, and whether the caret sits where nothing can be completed
// (inside a comment or a string).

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

function isBlank(char: string | undefined): boolean {
  return char === undefined || char === ' ' || char === '\t' || char === '\n' || char === '\r';
}

type State = 'none' | 'line' | 'block' | 'single' | 'double' | 'backtick';

/** Where a quoted identifier ends: after its lone closing backtick, or the end of the text. */
function backtickEnd(text: string, from: number): number | null {
  for (let i = from; i < text.length; i += 1) {
    if (text[i] !== '`') continue;
    if (text[i + 1] === '`') {
      i += 1;
      continue;
    }
    return i + 1;
  }
  return null;
}

/** Null when the caret is inside a comment or a single- or double-quoted string. */
export function caretWord(text: string, caret: number): CaretWord | null {
  let state: State = 'none';
  let openedAt = -1;
  for (let i = 0; i < caret; i += 1) {
    const char = text[i];
    switch (state) {
      case 'none':
        if (char === '#') state = 'line';
        else if (char === '-' && text[i + 1] === '-' && isBlank(text[i + 2])) state = 'line';
        else if (char === '/' && text[i + 1] === '*') {
          state = 'block';
          i += 1;
        } else if (char === "'") state = 'single';
        else if (char === '"') state = 'double';
        else if (char === '`') {
          state = 'backtick';
          openedAt = i;
        }
        break;
      case 'line':
        if (char === '\n') state = 'none';
        break;
      case 'block':
        if (char === '*' && text[i + 1] === '/' && i + 1 < caret) {
          state = 'none';
          i += 1;
        } else if (char === '*' && text[i + 1] === '/') return null;
        break;
      case 'single':
      case 'double': {
        const quote = state === 'single' ? "'" : '"';
        if (char === '\\') i += 1;
        else if (char === quote) {
          if (text[i + 1] === quote && i + 1 < caret) i += 1;
          else if (text[i + 1] === quote) return null;
          else state = 'none';
        }
        break;
      }
      case 'backtick':
        if (char === '`') {
          if (text[i + 1] === '`' && i + 1 < caret) i += 1;
          else if (text[i + 1] !== '`') state = 'none';
        }
        break;
    }
  }
  if (state === 'line' || state === 'block' || state === 'single' || state === 'double') return null;
  if (state === 'backtick') {
    const end = backtickEnd(text, caret);
    return {
      prefix: text.slice(openedAt + 1, caret).replaceAll('``', '`'),
      start: openedAt,
      end: end ?? text.length,
      quoted: true,
      closed: end !== null,
    };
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
