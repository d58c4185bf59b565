import { describe, expect, it } from 'vitest';
import type { WhereFilterHistoryRecord } from '../../bridge/records.ts';
import { groupWhereHistory, withCondition, withoutCondition } from './whereHistory.ts';

const record = (databaseName: string, tableName: string, conditionText: string): WhereFilterHistoryRecord => ({
  id: `where-${conditionText}`,
  connectionId: 'c_db',
  databaseName,
  tableName,
  conditionText,
  usedAt: 1,
});

describe('remembered WHERE conditions', () => {
  it('groups per table in the order received, skipping blanks and case-insensitive repeats, 12 at most', () => {
    const many = Array.from({ length: 14 }, (_, i) => record('a', 'big', `n = ${i}`));
    const grouped = groupWhereHistory([
      record('a', 't1', 'id = 1'),
      record('a', 't1', 'ID = 1'),
      record('a', 't1', ' x > 2 '),
      record('', 't1', 'y = 1'),
      record('a', ' ', 'y = 1'),
      record('a', 't1', '   '),
      record('b', 't1', 'z = 3'),
      ...many,
    ]);
    expect(grouped).toStrictEqual({
      'a.t1': ['id = 1', 'x > 2'],
      'b.t1': ['z = 3'],
      'a.big': many.slice(0, 12).map((entry) => entry.conditionText),
    });
  });

  it('puts a condition first, replacing a copy in other letter case and keeping 12', () => {
    const full = { 'd.t': Array.from({ length: 12 }, (_, i) => `c${i}`) };
    expect(withCondition({ 'd.t': ['id = 1', 'b = 2'] }, 'd.t', ' ID = 1 ')).toStrictEqual({ 'd.t': ['ID = 1', 'b = 2'] });
    expect(withCondition(full, 'd.t', 'new')['d.t']).toStrictEqual(['new', ...full['d.t'].slice(0, 11)]);
    expect(withCondition(full, 'd.t', '  ')).toBe(full);
  });

  it('removes a condition ignoring case, and an emptied table entry', () => {
    expect(withoutCondition({ 'd.t': ['A = 1', 'b = 2'], 'd.u': ['x'] }, 'd.t', 'a = 1')).toStrictEqual({ 'd.t': ['b = 2'], 'd.u': ['x'] });
    expect(withoutCondition({ 'd.t': ['A = 1'], 'd.u': ['x'] }, 'd.t', 'a = 1')).toStrictEqual({ 'd.u': ['x'] });
  });
});
