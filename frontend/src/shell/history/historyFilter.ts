// Which history entries the panel lists, and the time texts it shows and edits.

import type { HistoryEntryRecord } from '../../bridge/records.ts';

export interface HistoryFilter {
  search: string;
  /** Local time "YYYY-MM-DDTHH:mm", or empty for no bound. */
  start: string;
  end: string;
  excludeInternal: boolean;
}

const MINUTE_MS = 60_000;
const DAY_MS = 24 * 60 * MINUTE_MS;
const INTERNAL_MARK = 'show full columns';
const LOCAL_MINUTE = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})$/;

const pad = (value: number) => String(value).padStart(2, '0');

/** Milliseconds of a local minute text; null for an empty or malformed one. */
export function parseLocalMinute(value: string): number | null {
  const match = LOCAL_MINUTE.exec(value.trim());
  if (!match) return null;
  const [year, month, day, hour, minute] = match.slice(1).map(Number) as [number, number, number, number, number];
  return new Date(year, month - 1, day, hour, minute).getTime();
}

export function formatLocalMinute(ms: number): string {
  const date = new Date(ms);
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}T${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

/** The last 24 hours, ending with the current minute. */
export function defaultRange(now: number): { start: string; end: string } {
  return { start: formatLocalMinute(now - DAY_MS), end: formatLocalMinute(now) };
}

export function defaultFilter(now: number): HistoryFilter {
  return { search: '', excludeInternal: true, ...defaultRange(now) };
}

export function filterHistory(entries: readonly HistoryEntryRecord[], filter: HistoryFilter): HistoryEntryRecord[] {
  const search = filter.search.trim().toLowerCase();
  const start = parseLocalMinute(filter.start);
  const end = parseLocalMinute(filter.end);
  return entries.filter((entry) => {
    const query = entry.query.toLowerCase();
    if (filter.excludeInternal && query.includes(INTERNAL_MARK)) return false;
    if (search && !query.includes(search)) return false;
    if (start !== null && entry.timestamp < start) return false;
    // The end minute counts in full.
    if (end !== null && entry.timestamp >= end + MINUTE_MS) return false;
    return true;
  });
}

/** "MM-DD HH:mm:ss" in local time. */
export function formatHistoryTime(ms: number): string {
  const date = new Date(ms);
  return `${pad(date.getMonth() + 1)}-${pad(date.getDate())} ${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}`;
}

export function collapseWhitespace(text: string): string {
  return text.replace(/\s+/g, ' ');
}
