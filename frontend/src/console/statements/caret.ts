import { LF, SEMICOLON, SPACE, isBlank, trimBlanks } from './scanner.ts';
import { splitWithPieces } from './split.ts';
import type { StatementChoice, StatementRange } from './types.ts';

function clampCaret(text: string, caret: number): number {
  if (!Number.isFinite(caret) || caret < 0) return 0;
  return Math.min(Math.floor(caret), text.length);
}

function onlyBlanks(text: string, from: number, to: number): boolean {
  for (let i = from; i < to; i++) if (!isBlank(text.charCodeAt(i))) return false;
  return true;
}

/** Blanks, exactly one ";", then blanks on the same line. */
function semicolonGap(text: string, from: number, to: number): boolean {
  let i = from;
  while (i < to && isBlank(text.charCodeAt(i))) i++;
  if (i >= to || text.charCodeAt(i) !== 59) return false;
  for (i++; i < to; i++) {
    const c = text.charCodeAt(i);
    if (c === LF || !isBlank(c)) return false;
  }
  return true;
}

export function statementAtCaret(text: string, caret: number): StatementRange | null {
  const at = clampCaret(text, caret);
  const lineStart = at === 0 ? 0 : text.lastIndexOf('\n', at - 1) + 1;
  const newline = text.indexOf('\n', at);
  const lineEnd = newline < 0 ? text.length : newline;
  if (onlyBlanks(text, lineStart, lineEnd)) return null;
  const onCaretLine = (s: StatementRange): boolean => s.from >= lineStart && s.from <= lineEnd;

  const resolve = (whole: StatementRange, pieces: StatementRange[]): StatementRange => {
    for (let k = 0; k < pieces.length; k++) {
      const piece = pieces[k]!;
      const next = pieces[k + 1];
      if (at >= piece.from && at <= piece.to) return piece;
      if (at >= piece.hitFrom && at < piece.from && onlyBlanks(text, at, piece.from)) return piece;
      if (at > piece.to && (!next || at < next.hitFrom) && onCaretLine(piece)) return piece;
    }
    return whole;
  };
  // Caret just after "stmt;" with only blanks after it on the line.
  const justAfter = (s: StatementRange, next: StatementRange | undefined): boolean =>
    at > s.to && (!next || at < next.from) && semicolonGap(text, s.to, at);

  const statements = splitWithPieces(text, true);
  for (let k = 0; k < statements.length; k++) {
    const { range: s, pieces } = statements[k]!;
    const next = statements[k + 1]?.range;
    const previous = statements[k - 1];
    if (at >= s.from && at <= s.to) return resolve(s, pieces);
    if (justAfter(s, next)) return resolve(s, pieces);
    if (s.hitFrom <= at && at < s.from && onlyBlanks(text, at, s.from)) {
      if (previous && justAfter(previous.range, s)) return resolve(previous.range, previous.pieces);
      return resolve(s, pieces);
    }
    if (at > s.to && (!next || at < next.hitFrom) && onCaretLine(s)) return resolve(s, pieces);
  }
  return null;
}

// Blank runs as one space, one trailing semicolon dropped: "SELECT 1;" is the same as "SELECT  1".
function normalise(sql: string): string {
  let s = sql.replace(/[ \t\r\n]+/g, ' ');
  let end = s.length;
  if (s.charCodeAt(end - 1) === SPACE) end--;
  if (s.charCodeAt(end - 1) === SEMICOLON) s = s.slice(0, end - 1);
  return trimBlanks(s);
}

export function statementChoices(text: string, caret: number): StatementChoice[] {
  let from = 0;
  let to = text.length;
  while (from < to && isBlank(text.charCodeAt(from))) from++;
  while (to > from && isBlank(text.charCodeAt(to - 1))) to--;
  if (from === to) return [];
  const all: StatementChoice = { kind: 'all', sql: text.slice(from, to), from, to };
  const current = statementAtCaret(text, caret);
  if (!current || normalise(current.sql) === normalise(all.sql)) return [all];
  return [{ kind: 'cursor', sql: current.sql, from: current.from, to: current.to }, all];
}

/** What a run command executes: the selection if any, else the statement under the caret or the whole text. */
export function statementToRun(
  text: string,
  selectedText: string | null | undefined,
  caret: number,
  mode: 'current' | 'all',
): string | null {
  const selected = selectedText?.trim() ?? '';
  if (selected !== '') return selected;
  const choices = statementChoices(text, caret);
  const wanted = mode === 'current' ? 'cursor' : 'all';
  const choice = choices.find((c) => c.kind === wanted) ?? choices[0];
  const sql = choice?.sql.trim() ?? '';
  return sql === '' ? null : sql;
}
