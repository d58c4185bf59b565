// Editing rules of the one-line WHERE field: line breaks fold into blanks, quotes and
// parentheses come in pairs, and a column name can be completed from a typed prefix.

export interface FieldEdit {
  text: string;
  caret: number;
}

const LINE_BREAK = /[ \t]*(?:\r\n|\r|\n)[ \t]*/g;

/** Every line break, with the blanks around it, becomes one blank; null when there is none. */
export function foldLineBreaks(text: string): string | null {
  return /[\r\n]/.test(text) ? text.replace(LINE_BREAK, ' ') : null;
}

const PAIRS: Record<string, string> = { "'": "'", '"': '"', '(': ')' };

/** What typing `char` over the selection does, or null when the field's own handling is right. */
export function typeCharacter(text: string, start: number, end: number, char: string): FieldEdit | null {
  const closing = PAIRS[char];
  if (closing !== undefined) {
    if (start !== end) {
      return { text: text.slice(0, start) + char + text.slice(start, end) + closing + text.slice(end), caret: end + 1 };
    }
    if (char !== '(' && text[start] === char) return { text, caret: start + 1 };
    return { text: text.slice(0, start) + char + closing + text.slice(end), caret: start + 1 };
  }
  if (char === ')' && start === end && text[start] === ')') return { text, caret: start + 1 };
  return null;
}

/**
 * A single quote that reached the field some other way (an input method, say) gets its partner:
 * `next` is `previous` with one quote inserted just before the caret.
 */
export function pairArrivedQuote(previous: string, next: string, caret: number): FieldEdit | null {
  if (next.length !== previous.length + 1 || caret < 1 || next[caret - 1] !== "'") return null;
  if (next.slice(0, caret - 1) + next.slice(caret) !== previous) return null;
  if (next[caret] === "'") return null;
  return { text: next.slice(0, caret) + "'" + next.slice(caret), caret };
}

const PREFIX_BREAK = /[\s,()><=!&|]/;

/** The word being typed before the caret, or "" when the caret follows a separator. */
export function suggestionPrefix(textBeforeCaret: string): string {
  let at = textBeforeCaret.length;
  while (at > 0 && !PREFIX_BREAK.test(textBeforeCaret.charAt(at - 1))) at -= 1;
  return textBeforeCaret.slice(at);
}

export interface ColumnSuggestion {
  name: string;
  type: string;
}

export const MAX_SUGGESTIONS = 8;

export function suggestColumns(
  columns: readonly string[],
  columnTypes: Readonly<Record<string, string>>,
  prefix: string,
): ColumnSuggestion[] {
  if (!prefix) return [];
  const wanted = prefix.toLowerCase();
  return columns
    .filter((column) => column.toLowerCase().startsWith(wanted))
    .slice(0, MAX_SUGGESTIONS)
    .map((name) => ({ name, type: columnTypes[name] ?? '' }));
}

/** Replaces the prefix before the caret with the column name; the caret goes after it. */
export function acceptSuggestion(text: string, caret: number, column: string): FieldEdit {
  const start = caret - suggestionPrefix(text.slice(0, caret)).length;
  return { text: text.slice(0, start) + column + text.slice(caret), caret: start + column.length };
}

/** Arrow keys over the list: from none, Down goes to the first and Up to the last. */
export function moveActive(active: number, count: number, step: 1 | -1): number {
  if (count === 0) return -1;
  if (active < 0) return step === 1 ? 0 : count - 1;
  return (active + step + count) % count;
}
