import { describe, expect, it } from 'vitest';
import type { HistoryEntryRecord } from '../../bridge/records.ts';
import { SQL_HISTORY_LIMIT, withHistoryEntry } from './sqlHistory.ts';

let next = 0;
function entry(query: string, status: 'success' | 'error'): HistoryEntryRecord {
  next += 1;
  return { id: `e${next}`, connectionId: 'p', query, timestamp: next, db: 'd', status, rows: 0, timeMs: 1, remarks: '' };
}

describe('withHistoryEntry', () => {
  it('keeps one entry per text and status, newest first', () => {
    let list: HistoryEntryRecord[] = [];
    for (let i = 0; i < 3; i += 1) list = withHistoryEntry(list, entry('SELECT x', 'error'));
    expect(list.map((e) => [e.query, e.status])).toEqual([['SELECT x', 'error']]);
    list = withHistoryEntry(list, entry('SELECT x', 'success'));
    expect(list.map((e) => e.status)).toEqual(['success', 'error']);
  });

  it('drops the oldest beyond the limit', () => {
    let list: HistoryEntryRecord[] = [];
    for (let i = 0; i <= SQL_HISTORY_LIMIT; i += 1) list = withHistoryEntry(list, entry(`SELECT ${i}`, 'success'));
    expect(list).toHaveLength(SQL_HISTORY_LIMIT);
    expect(list[0]?.query).toBe(`SELECT ${SQL_HISTORY_LIMIT}`);
    expect(list.some((e) => e.query === 'SELECT 0')).toBe(false);
  });
});
