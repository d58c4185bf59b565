// The WHERE bar's text as two parts: the condition and the ORDER BY list. A LIMIT typed
// into the bar is dropped, since the tab's own limit applies.

import { sealLineComment, tokenize } from '../../sql/index.ts';
import { scanTopLevel, splitTopLevelCommas } from './topLevel.ts';

export interface FilterParts {
  where: string;
  orderBy: string;
}

export type SortDirection = 'asc' | 'desc';

export interface SortKey {
  column: string;
  direction: SortDirection;
}

function withoutTrailingSemicolons(text: string): string {
  let rest = text.trim();
  while (rest.endsWith(';')) rest = rest.slice(0, -1).trimEnd();
  return rest;
}

const LEADING_WHERE = /^where(?![\p{L}\p{N}_$])/iu;

export function splitFilter(filter: string): FilterParts {
  let text = withoutTrailingSemicolons(filter);
  if (!text) return { where: '', orderBy: '' };
  text = text.replace(LEADING_WHERE, '').trim();

  const { words } = scanTopLevel(text);
  let orderAt = -1;
  let orderBodyAt = -1;
  for (let i = 0; i < words.length - 1; i += 1) {
    const word = words[i];
    const next = words[i + 1];
    if (!word || !next || word.word !== 'order' || next.word !== 'by') continue;
    if (!/^\s+$/.test(text.slice(word.end, next.start))) continue;
    orderAt = word.start;
    orderBodyAt = next.end;
    break;
  }
  const limitAt = words.find((word) => word.word === 'limit')?.start ?? -1;

  if (orderAt < 0 && limitAt < 0) return { where: text, orderBy: '' };
  const cut = orderAt < 0 ? limitAt : limitAt < 0 ? orderAt : Math.min(orderAt, limitAt);
  const where = text.slice(0, cut).trim();
  if (cut !== orderAt) return { where, orderBy: '' };
  const limitAfter = words.find((word) => word.word === 'limit' && word.start >= orderBodyAt)?.start ?? text.length;
  return { where, orderBy: text.slice(orderBodyAt, limitAfter).trim() };
}

/** A filter text from its parts; a line comment ending the condition becomes a block comment so the ORDER BY stays code. */
export function joinFilter(where: string, orderBy: string): string {
  if (where && orderBy) return `${sealLineComment(where)} ORDER BY ${orderBy}`;
  if (orderBy) return `ORDER BY ${orderBy}`;
  return where;
}

export function orderByItems(orderBy: string): string[] {
  return splitTopLevelCommas(orderBy);
}

const LEADING_NAME_CHAR = /^[\p{L}_]/u;
const DIRECTION = /^(?:asc|desc)$/i;

/** An item read by the SQL lexer (comments aside): a column, then optionally ASC or DESC. */
function readItem(item: string): { column: string; direction: SortDirection | null } | null {
  const [first, second, ...rest] = tokenize(item);
  if (!first || rest.length > 0) return null;
  let column: string | null = null;
  if (first.kind === 'name' && first.closed && first.text.length > 2) column = first.text.slice(1, -1).replaceAll('``', '`');
  else if (first.kind === 'word' && LEADING_NAME_CHAR.test(first.text)) column = first.text;
  if (column === null) return null;
  if (!second) return { column, direction: null };
  return second.kind === 'word' && DIRECTION.test(second.text) ? { column, direction: second.text.toLowerCase() as SortDirection } : null;
}

/** The column an ORDER BY item names, or null for an expression. */
export function itemColumn(item: string): string | null {
  return readItem(item)?.column ?? null;
}

/** A column with an explicit direction, or null. */
export function itemSortKey(item: string): SortKey | null {
  const read = readItem(item);
  return read?.direction ? { column: read.column, direction: read.direction } : null;
}

/** The first ORDER BY item of a filter as a sort key (what a tab records as its sort). */
export function firstSortKey(filter: string): SortKey | null {
  const [first] = orderByItems(splitFilter(filter).orderBy);
  return first === undefined ? null : itemSortKey(first);
}

/**
 * The direction the filter's ORDER BY gives a column (the header's sort arrows): the first item
 * naming it, compared case-insensitively; an item without a direction counts as ascending.
 */
export function filterSortDirection(filter: string, column: string): SortDirection | null {
  const wanted = column.toLowerCase();
  for (const item of orderByItems(splitFilter(filter).orderBy)) {
    const named = itemColumn(item);
    if (named === null || named.toLowerCase() !== wanted) continue;
    return itemSortKey(item)?.direction ?? 'asc';
  }
  return null;
}
