// Time shortcuts of the WHERE bar: conditions on the table's creation-time column.

import { joinFilter, splitFilter } from './filterText.ts';
import { conditionColumnName } from './columnName.ts';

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

const CONNECTIVE_PAIR = /\b(AND|OR)\s+(?:AND|OR)\b/gi;
const LEADING_CONNECTIVE = /^\s*(?:AND|OR)\b/i;
const TRAILING_CONNECTIVE = /\b(?:AND|OR)\s*$/i;
const EMPTY_PARENS = /\(\s*\)/g;
const HAS_CONNECTIVE = /\b(?:AND|OR)\b/i;
const NAME_CHAR = /[\p{L}\p{N}_$`]/u;

/** Index of the ")" closing the "(" at 0, ignoring quoted text; -1 when unbalanced. */
function closingParen(text: string): number {
  let depth = 0;
  let quote = '';
  for (let i = 0; i < text.length; i += 1) {
    const char = text[i];
    if (quote) {
      if (char === '\\') i += 1;
      else if (char === quote) quote = '';
      continue;
    }
    if (char === "'" || char === '"' || char === '`') quote = char;
    else if (char === '(') depth += 1;
    else if (char === ')' && --depth === 0) return i;
  }
  return -1;
}

function isWrapped(text: string): boolean {
  return text.startsWith('(') && closingParen(text) === text.length - 1;
}

/** Repeated until nothing changes, so "a AND ()" loses both the parentheses and the AND. */
function tidy(text: string): string {
  let rest = text;
  for (let previous = ''; previous !== rest; ) {
    previous = rest;
    rest = rest.replace(CONNECTIVE_PAIR, '$1');
    rest = rest.replace(LEADING_CONNECTIVE, '').replace(TRAILING_CONNECTIVE, '').replace(EMPTY_PARENS, '');
    rest = rest.replace(/\s+/g, ' ').trim();
    if (isWrapped(rest)) rest = rest.slice(1, -1).trim();
  }
  return rest;
}

/** First occurrence not glued to a longer name (so `time` never matches inside `create_time`). */
function findCondition(text: string, condition: string): number {
  for (let at = text.indexOf(condition); at >= 0; at = text.indexOf(condition, at + 1)) {
    if (at === 0 || !NAME_CHAR.test(text.charAt(at - 1))) return at;
  }
  return -1;
}

function applyToCondition(current: string, column: string, next: string): string {
  const trimmed = current.trim();
  if (!trimmed) return next;
  const all = TIME_SHORTCUTS.map((shortcut) => shortcut.condition(column));
  if (all.some((condition) => trimmed === condition || trimmed === `(${condition})`)) return next;
  let rest = trimmed;
  for (const condition of all) {
    const at = findCondition(rest, condition);
    if (at < 0) continue;
    rest = tidy(rest.slice(0, at) + rest.slice(at + condition.length));
  }
  if (!rest) return next;
  if (findCondition(rest, next) >= 0) return rest;
  const left = HAS_CONNECTIVE.test(rest) && !isWrapped(rest) ? `(${rest})` : rest;
  return `${left} AND ${next}`;
}

/**
 * The filter after choosing a shortcut: an earlier shortcut condition on the column is replaced,
 * other conditions are kept, and the ORDER BY part stays where it belongs, after the condition.
 */
export function applyTimeShortcut(filter: string, column: string, id: TimeShortcutId): string {
  const shortcut = TIME_SHORTCUTS.find((entry) => entry.id === id);
  if (!shortcut) return filter;
  const name = conditionColumnName(column);
  const { where, orderBy } = splitFilter(filter);
  return joinFilter(applyToCondition(where, name, shortcut.condition(name)), orderBy);
}
