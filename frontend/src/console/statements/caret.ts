import { LF, SEMICOLON, SPACE, isBlank, scanHardStatements, trimBlanks } from '../../sql/index.ts';
import { statementWithPieces } from './split.ts';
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

  // Only the statement starting last at or before the caret and the one after it can hold it,
  // so the scan stops past the caret and only those two are built.
  const split = scanHardStatements(text, at);
  let last = split.from.length - 1;
  while (last >= 0 && split.from[last]! > at) last--;
  const first = Math.max(0, last);
  const statements = [first, first + 1]
    .filter((k) => k < split.from.length)
    .map((k) => statementWithPieces(text, split, k, true));
  const before = first > 0 ? statementWithPieces(text, split, first - 1, true) : undefined;
  for (let k = 0; k < statements.length; k++) {
    const { range: s, pieces } = statements[k]!;
    // Past the second statement nothing can match, so its own next is never needed.
    const next = statements[k + 1]?.range;
    const previous = k > 0 ? statements[k - 1] : before;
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

/** At most `limit` significant characters in [from, to); stops early on a long text. */
function fewSignificant(text: string, from: number, to: number, limit: number): boolean {
  let seen = 0;
  for (let i = from; i < to; i++) if (!isBlank(text.charCodeAt(i)) && ++seen > limit) return false;
  return true;
}

// The statement is the whole text when both read the same once blanks are folded and one final
// semicolon dropped. That needs all but one significant character of the text inside the
// statement, which rules out the long texts cheaply before comparing.
function sameStatement(text: string, current: StatementRange, all: StatementChoice): boolean {
  const outside = fewSignificant(text, all.from, current.from, 1) && fewSignificant(text, current.to, all.to, 1);
  return outside && normalise(current.sql) === normalise(all.sql);
}

export function statementChoices(text: string, caret: number): StatementChoice[] {
  let from = 0;
  let to = text.length;
  while (from < to && isBlank(text.charCodeAt(from))) from++;
  while (to > from && isBlank(text.charCodeAt(to - 1))) to--;
  if (from === to) return [];
  const all: StatementChoice = { kind: 'all', sql: text.slice(from, to), from, to };
  const current = statementAtCaret(text, caret);
  if (!current || sameStatement(text, current, all)) return [all];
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
