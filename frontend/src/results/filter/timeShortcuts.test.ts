import { describe, expect, it } from 'vitest';
import { applyTimeShortcut, findTimeColumn, TIME_SHORTCUTS, type TimeShortcutId } from './timeShortcuts.ts';

describe('time column', () => {
  it.each<[string[], Record<string, string>, string | null]>([
    [['id', 'gmt_create', 'updated_at'], { id: 'INT', gmt_create: 'BIGINT', updated_at: 'DATETIME' }, 'gmt_create'],
    [['id', 'dt'], { id: 'INT', dt: 'DATE' }, 'dt'],
    [['id', 'Created_At', 'CREATE_TIME'], {}, 'CREATE_TIME'],
    [['id', 'stamp', 'moment'], { stamp: 'VARCHAR', moment: 'TIMESTAMP' }, 'moment'],
    [['id', 'log_time_ms'], { log_time_ms: 'BIGINT' }, 'log_time_ms'],
    [['id', 'last_ts'], { last_ts: 'BIGINT' }, 'last_ts'],
    [['id', 'a_date_b'], { a_date_b: 'INT' }, 'a_date_b'],
    [['id', 'timestamps', 'uptime'], { timestamps: 'INT', uptime: 'INT' }, null],
    [[], {}, null],
  ])('%j picks %s', (columns, types, expected) => expect(findTimeColumn(columns, types)).toBe(expected));
});

describe('time shortcuts', () => {
  it.each<[TimeShortcutId, string]>([
    ['1m', 'c >= DATE_SUB(NOW(), INTERVAL 1 MINUTE)'],
    ['5m', 'c >= DATE_SUB(NOW(), INTERVAL 5 MINUTE)'],
    ['15m', 'c >= DATE_SUB(NOW(), INTERVAL 15 MINUTE)'],
    ['1h', 'c >= DATE_SUB(NOW(), INTERVAL 1 HOUR)'],
    ['4h', 'c >= DATE_SUB(NOW(), INTERVAL 4 HOUR)'],
    ['1d', 'c >= DATE_SUB(NOW(), INTERVAL 1 DAY)'],
    ['today', 'c >= CURDATE()'],
    ['yesterday', '(c >= DATE_SUB(CURDATE(), INTERVAL 1 DAY) AND c < CURDATE())'],
    ['7d', 'c >= DATE_SUB(NOW(), INTERVAL 7 DAY)'],
    ['30d', 'c >= DATE_SUB(NOW(), INTERVAL 30 DAY)'],
    ['thisMonth', "c >= DATE_FORMAT(CURDATE(), '%Y-%m-01')"],
    ['lastMonth', "(c >= DATE_SUB(DATE_FORMAT(CURDATE(), '%Y-%m-01'), INTERVAL 1 MONTH) AND c < DATE_FORMAT(CURDATE(), '%Y-%m-01'))"],
  ])('%s on an empty filter', (id, condition) => {
    expect(applyTimeShortcut('  ', 'c', id)).toBe(condition);
    expect(TIME_SHORTCUTS.find((entry) => entry.id === id)?.condition('c')).toBe(condition);
  });

  const yesterday = '(created_at >= DATE_SUB(CURDATE(), INTERVAL 1 DAY) AND created_at < CURDATE())';
  it.each<[string, TimeShortcutId, string]>([
    ['status = 1', 'today', 'status = 1 AND created_at >= CURDATE()'],
    ['status = 1 AND created_at >= CURDATE()', 'yesterday', `status = 1 AND ${yesterday}`],
    [`status = 1 AND ${yesterday}`, 'today', 'status = 1 AND created_at >= CURDATE()'],
    ['created_at >= CURDATE()', '1h', 'created_at >= DATE_SUB(NOW(), INTERVAL 1 HOUR)'],
    ['(created_at >= CURDATE())', '1h', 'created_at >= DATE_SUB(NOW(), INTERVAL 1 HOUR)'],
    [yesterday, 'today', 'created_at >= CURDATE()'],
    ['a = 1 OR b = 2', 'today', '(a = 1 OR b = 2) AND created_at >= CURDATE()'],
    ['(a = 1 OR b = 2)', 'today', '(a = 1 OR b = 2) AND created_at >= CURDATE()'],
    ['(a = 1) OR (b = 2)', 'today', '((a = 1) OR (b = 2)) AND created_at >= CURDATE()'],
    ['created_at >= CURDATE() AND a = 1', 'today', 'a = 1 AND created_at >= CURDATE()'],
    ['a = 1 AND created_at >= CURDATE() AND b = 2', '7d', '(a = 1 AND b = 2) AND created_at >= DATE_SUB(NOW(), INTERVAL 7 DAY)'],
    ['a = 1 AND (created_at >= CURDATE())', '1d', 'a = 1 AND created_at >= DATE_SUB(NOW(), INTERVAL 1 DAY)'],
    ['a = 1 ORDER BY id DESC', 'today', 'a = 1 AND created_at >= CURDATE() ORDER BY id DESC'],
    ['xcreated_at >= CURDATE()', 'today', 'xcreated_at >= CURDATE() AND created_at >= CURDATE()'],
  ])('%j then %s', (filter, id, expected) => expect(applyTimeShortcut(filter, 'created_at', id)).toBe(expected));

  it('quotes a column name that would not read back as the column', () =>
    expect(applyTimeShortcut('', 'made at`)', 'today')).toBe('`made at``)` >= CURDATE()'));
});
