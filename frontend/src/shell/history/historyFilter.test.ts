import { describe, expect, it } from 'vitest';
import type { HistoryEntryRecord } from '../../bridge/records.ts';
import { collapseWhitespace, defaultFilter, filterHistory, formatHistoryTime, formatLocalMinute, parseLocalMinute, type HistoryFilter } from './historyFilter.ts';

const at = (text: string) => parseLocalMinute(text) ?? Number.NaN;

function entry(query: string, time: string, seconds = 0): HistoryEntryRecord {
  return { id: query + time, connectionId: 'c_db', query, timestamp: at(time) + seconds * 1000, db: 'db', status: 'success', rows: 0, timeMs: 1, remarks: '' };
}

const entries = [
  entry('SELECT * FROM orders', '2024-05-01T09:30', 15),
  entry('SHOW FULL COLUMNS FROM `orders`', '2024-05-01T09:30', 16),
  entry('select id from Users', '2024-05-01T10:00'),
  entry('UPDATE users SET a = 1', '2024-05-02T08:00', 59),
];

const open: HistoryFilter = { search: '', start: '', end: '', excludeInternal: false };

describe('filterHistory', () => {
  it.each<[string, Partial<HistoryFilter>, string[]]>([
    ['no filter', {}, entries.map((e) => e.query)],
    ['internal queries excluded', { excludeInternal: true }, ['SELECT * FROM orders', 'select id from Users', 'UPDATE users SET a = 1']],
    ['search ignores case', { search: ' USERS ' }, ['select id from Users', 'UPDATE users SET a = 1']],
    ['start minute included', { start: '2024-05-01T10:00' }, ['select id from Users', 'UPDATE users SET a = 1']],
    ['end minute counts in full', { end: '2024-05-01T09:30' }, ['SELECT * FROM orders', 'SHOW FULL COLUMNS FROM `orders`']],
    ['end minute at its last second', { start: '2024-05-02T08:00', end: '2024-05-02T08:00' }, ['UPDATE users SET a = 1']],
    ['start after end lists nothing', { start: '2024-05-02T00:00', end: '2024-05-01T00:00' }, []],
    ['malformed bound is no bound', { start: 'yesterday' }, entries.map((e) => e.query)],
    ['all together', { search: 'orders', excludeInternal: true, start: '2024-05-01T09:00', end: '2024-05-01T09:45' }, ['SELECT * FROM orders']],
  ])('%s', (_name, patch, expected) => {
    expect(filterHistory(entries, { ...open, ...patch }).map((e) => e.query)).toStrictEqual(expected);
  });
});

describe('time texts', () => {
  it('defaults to the last 24 hours ending with the current minute, internal queries hidden', () => {
    const now = at('2024-05-02T08:07') + 42_000;
    expect(defaultFilter(now)).toStrictEqual({ search: '', excludeInternal: true, start: '2024-05-01T08:07', end: '2024-05-02T08:07' });
  });

  it.each([
    ['2024-01-31T23:59', '01-31 23:59:07'],
    ['2024-12-05T04:03', '12-05 04:03:07'],
  ])('%s shows as %s and round-trips', (text, shown) => {
    expect(formatHistoryTime(at(text) + 7000)).toBe(shown);
    expect(formatLocalMinute(at(text))).toBe(text);
  });

  it.each(['', '2024-05-01', '2024-05-01 09:30', '2024-05-01T09:30:00'])('%j is no time', (text) => {
    expect(parseLocalMinute(text)).toBeNull();
  });

  it('collapses every run of white space', () => {
    expect(collapseWhitespace('SELECT\n  *\tFROM  t')).toBe('SELECT * FROM t');
  });
});
