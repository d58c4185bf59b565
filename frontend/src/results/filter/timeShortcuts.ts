// Time shortcuts of the WHERE bar: conditions on the table's creation-time column.

import { quoteIdentifier, sealLineComment, tokenize, type SqlToken } from '../../sql/index.ts';
import { joinFilter, splitFilter } from './filterText.ts';

export type TimeShortcutId =
  | '1m' | '5m' | '15m' | '1h' | '4h' | '1d' | 'today' | 'yesterday' | '7d' | '30d' | 'thisMonth' | 'lastMonth';

export interface TimeShortcut {
  id: TimeShortcutId;
  labelKey: string;
  condition(column: string): string;
}

const since = (amount: string) => (c: string) => `${c} >= DATE_SUB(NOW(), INTERVAL ${amount})`;
const MONTH_START = "DATE_FORMAT(CURDATE(), '%Y-%m-01')";

export const TIME_SHORTCUTS: readonly TimeShortcut[] = [
  { id: '1m', labelKey: 'filter.time.last1m', condition: since('1 MINUTE') },
  { id: '5m', labelKey: 'filter.time.last5m', condition: since('5 MINUTE') },
  { id: '15m', labelKey: 'filter.time.last15m', condition: since('15 MINUTE') },
  { id: '1h', labelKey: 'filter.time.last1h', condition: since('1 HOUR') },
  { id: '4h', labelKey: 'filter.time.last4h', condition: since('4 HOUR') },
  { id: '1d', labelKey: 'filter.time.last1d', condition: since('1 DAY') },
  { id: 'today', labelKey: 'filter.time.today', condition: (c) => `${c} >= CURDATE()` },
  {
    id: 'yesterday',
    labelKey: 'filter.time.yesterday',
    condition: (c) => `(${c} >= DATE_SUB(CURDATE(), INTERVAL 1 DAY) AND ${c} < CURDATE())`,
  },
  { id: '7d', labelKey: 'filter.time.last7d', condition: since('7 DAY') },
  { id: '30d', labelKey: 'filter.time.last30d', condition: since('30 DAY') },
  { id: 'thisMonth', labelKey: 'filter.time.thisMonth', condition: (c) => `${c} >= ${MONTH_START}` },
  {
    id: 'lastMonth',
    labelKey: 'filter.time.lastMonth',
    condition: (c) => `(${c} >= DATE_SUB(${MONTH_START}, INTERVAL 1 MONTH) AND ${c} < ${MONTH_START})`,
  },
];

const KNOWN_NAMES = [
  'create_time', 'gmt_create', 'add_time', 'created_at', 'insert_time', 'create_dt', 'build_time', 'gen_time',
  'create_date', 'record_time', 'create_ts', 'add_dt', 'make_time', 'origin_time', 'create_timestamp', 'ins_time',
  'createtime', 'add_datetime', 'create_stamp', 'first_time',
];
const TIME_TYPES = ['timestamp', 'datetime', 'date', 'time'];
const NAME_STEMS = ['timestamp', 'time', 'datetime', 'date', 'event_time', 'log_time', 'ts'];

function nameLooksTimely(name: string): boolean {
  const lower = name.toLowerCase();
  return NAME_STEMS.some(
    (stem) => lower === stem || lower.startsWith(`${stem}_`) || lower.endsWith(`_${stem}`) || lower.includes(`_${stem}_`),
  );
}

/** The column the shortcuts filter on, with the letter case the result gives it; null for none. */
export function findTimeColumn(columns: readonly string[], columnTypes: Readonly<Record<string, string>>): string | null {
  for (const known of KNOWN_NAMES) {
    const found = columns.find((column) => column.toLowerCase() === known);
    if (found !== undefined) return found;
  }
  const typed = columns.find((column) => {
    const type = (columnTypes[column] ?? '').toLowerCase();
    return TIME_TYPES.some((word) => type.includes(word));
  });
  return typed ?? columns.find(nameLooksTimely) ?? null;
}

// Removing a shortcut's condition works on tokens of the one SQL lexer: only the condition's own
// tokens go, with the connective that joined it and parentheses left holding nothing; function
// calls, quoted text and comments elsewhere stay as written.

const OPEN = 40;
const CLOSE = 41;

const isConnective = (token: SqlToken | undefined): boolean =>
  token !== undefined && token.kind === 'word' && /^(?:and|or)$/i.test(token.text);
const isSymbol = (token: SqlToken | undefined, code: number): boolean =>
  token !== undefined && token.kind === 'symbol' && token.text.charCodeAt(0) === code;

function sameToken(a: SqlToken, b: SqlToken): boolean {
  if (a.kind !== b.kind) return false;
  return a.kind === 'word' ? a.text.toLowerCase() === b.text.toLowerCase() : a.text === b.text;
}

/** The column as a condition may name it: quoted as written now, or plain as older texts have it. */
function columnForms(column: string): string[] {
  return /^[A-Za-z_][A-Za-z0-9_$]*$/.test(column) ? [quoteIdentifier(column), column] : [quoteIdentifier(column)];
}

/** Index of the first token run equal to `pattern`, or -1. */
function findRun(tokens: readonly SqlToken[], pattern: readonly SqlToken[]): number {
  outer: for (let i = 0; i + pattern.length <= tokens.length; i++) {
    for (let k = 0; k < pattern.length; k++) if (!sameToken(tokens[i + k]!, pattern[k]!)) continue outer;
    return i;
  }
  return -1;
}

function joinAround(left: string, right: string): string {
  const a = left.trimEnd();
  const b = right.trimStart();
  if (a === '' || b === '' || a.endsWith('(') || b.startsWith(')')) return a + b;
  return `${a} ${b}`;
}

/** The closing partner of the "(" token at `open`, or -1. */
function closingToken(tokens: readonly SqlToken[], open: number): number {
  let depth = 0;
  for (let k = open; k < tokens.length; k++) {
    if (isSymbol(tokens[k], OPEN)) depth++;
    else if (isSymbol(tokens[k], CLOSE) && --depth === 0) return k;
  }
  return -1;
}

/** The text without the first occurrence of a condition (tokens), or null when it holds none. */
function removeCondition(text: string, pattern: readonly SqlToken[]): string | null {
  const tokens = tokenize(text);
  const at = findRun(tokens, pattern);
  if (at < 0) return null;
  let lo = at - 1;
  let hi = at + pattern.length;
  const takeConnective = () => {
    if (isConnective(tokens[lo])) lo--;
    else if (isConnective(tokens[hi])) hi++;
  };
  takeConnective();
  // Parentheses that held only the condition go with it; a call's parentheses are never alone.
  while (isSymbol(tokens[lo], OPEN) && isSymbol(tokens[hi], CLOSE)) {
    const before = tokens[lo - 1];
    if (before && before.kind === 'word' && before.end === tokens[lo]!.start && !isConnective(before)) break;
    lo--;
    hi++;
    // A NOT in front applied to the condition alone: it goes with it.
    if (tokens[lo]?.kind === 'word' && /^not$/i.test(tokens[lo]!.text)) lo--;
    takeConnective();
  }
  const from = lo + 1 < tokens.length ? tokens[lo + 1]!.start : text.length;
  const to = tokens[hi - 1]!.end;
  let rest = joinAround(text.slice(0, from), text.slice(to)).trim();
  // Parentheses around all that is left are the ones a shortcut wrote around the other conditions.
  const left = tokenize(rest);
  if (left.length > 0 && isSymbol(left[0], OPEN) && closingToken(left, 0) === left.length - 1) {
    rest = rest.slice(left[0]!.end, left[left.length - 1]!.start).trim();
  }
  return rest;
}

function isWrapped(text: string): boolean {
  const tokens = tokenize(text);
  return tokens.length > 0 && isSymbol(tokens[0], OPEN) && closingToken(tokens, 0) === tokens.length - 1;
}

function applyToCondition(current: string, column: string, next: string): string {
  let rest = current.trim();
  if (!rest) return next;
  for (const name of columnForms(column)) {
    for (const shortcut of TIME_SHORTCUTS) {
      const removed = removeCondition(rest, tokenize(shortcut.condition(name)));
      if (removed !== null) rest = removed;
    }
  }
  if (!rest) return next;
  if (findRun(tokenize(rest), tokenize(next)) >= 0) return rest;
  const hasConnective = tokenize(rest).some((token) => token.depth === 0 && isConnective(token));
  const left = hasConnective && !isWrapped(rest) ? `(${sealLineComment(rest)})` : sealLineComment(rest);
  return `${left} AND ${next}`;
}

/**
 * The filter after choosing a shortcut: an earlier shortcut condition on the column is replaced,
 * other conditions are kept, and the ORDER BY part stays where it belongs, after the condition.
 */
export function applyTimeShortcut(filter: string, column: string, id: TimeShortcutId): string {
  const shortcut = TIME_SHORTCUTS.find((entry) => entry.id === id);
  if (!shortcut) return filter;
  const { where, orderBy } = splitFilter(filter);
  return joinFilter(applyToCondition(where, column, shortcut.condition(quoteIdentifier(column))), orderBy);
}
