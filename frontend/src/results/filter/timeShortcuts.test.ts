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
    // Generated SQL quotes every identifier.
    expect(applyTimeShortcut('  ', 'c', id)).toBe(condition.replaceAll('c >=', '`c` >=').replaceAll('c <', '`c` <'));
    expect(TIME_SHORTCUTS.find((entry) => entry.id === id)?.condition('c')).toBe(condition);
  });

  // Older texts name the column plainly; what the shortcuts write now is quoted.
  const yesterday = '(created_at >= DATE_SUB(CURDATE(), INTERVAL 1 DAY) AND created_at < CURDATE())';
  const c = '`created_at`';
  const today = `${c} >= CURDATE()`;
  const yesterdayQuoted = `(${c} >= DATE_SUB(CURDATE(), INTERVAL 1 DAY) AND ${c} < CURDATE())`;
  it.each<[string, TimeShortcutId, string]>([
    ['status = 1', 'today', `status = 1 AND ${today}`],
    ['status = 1 AND created_at >= CURDATE()', 'yesterday', `status = 1 AND ${yesterdayQuoted}`],
    [`status = 1 AND ${yesterday}`, 'today', `status = 1 AND ${today}`],
    [`status = 1 AND ${yesterdayQuoted}`, 'today', `status = 1 AND ${today}`],
    ['created_at >= CURDATE()', '1h', `${c} >= DATE_SUB(NOW(), INTERVAL 1 HOUR)`],
    ['(created_at >= CURDATE())', '1h', `${c} >= DATE_SUB(NOW(), INTERVAL 1 HOUR)`],
    [yesterday, 'today', today],
    ['a = 1 OR b = 2', 'today', `(a = 1 OR b = 2) AND ${today}`],
    ['(a = 1 OR b = 2)', 'today', `(a = 1 OR b = 2) AND ${today}`],
    ['(a = 1) OR (b = 2)', 'today', `((a = 1) OR (b = 2)) AND ${today}`],
    ['created_at >= CURDATE() AND a = 1', 'today', `a = 1 AND ${today}`],
    ['a = 1 AND created_at >= CURDATE() AND b = 2', '7d', `(a = 1 AND b = 2) AND ${c} >= DATE_SUB(NOW(), INTERVAL 7 DAY)`],
    ['a = 1 AND (created_at >= CURDATE())', '1d', `a = 1 AND ${c} >= DATE_SUB(NOW(), INTERVAL 1 DAY)`],
    ['a = 1 ORDER BY id DESC', 'today', `a = 1 AND ${today} ORDER BY id DESC`],
    ['xcreated_at >= CURDATE()', 'today', `xcreated_at >= CURDATE() AND ${today}`],
    // Only what a shortcut wrote goes: calls, quoted text and comments stay as they are.
    [`created_at <= NOW() AND ${today}`, 'yesterday', `created_at <= NOW() AND ${yesterdayQuoted}`],
    [`name = 'f()' AND ${today}`, '7d', `name = 'f()' AND ${c} >= DATE_SUB(NOW(), INTERVAL 7 DAY)`],
    [`${today} AND ${c} >= DATE_SUB(NOW(), INTERVAL 1 HOUR)`, '1d', `${c} >= DATE_SUB(NOW(), INTERVAL 1 DAY)`],
    ["note = 'created_at >= CURDATE()'", 'today', `note = 'created_at >= CURDATE()' AND ${today}`],
    ["name = 'a  b' AND created_at >= CURDATE()", 'today', `name = 'a  b' AND ${today}`],
    ['a = 1 -- why', 'today', `a = 1 /* why */ AND ${today}`],
    [`a = 1 AND NOT (${today})`, '1h', `a = 1 AND ${c} >= DATE_SUB(NOW(), INTERVAL 1 HOUR)`],
    // Parentheses around all that is left are taken as the ones a shortcut wrote.
    [`(a = 1) AND ${today}`, '1h', `a = 1 AND ${c} >= DATE_SUB(NOW(), INTERVAL 1 HOUR)`],
  ])('%j then %s', (filter, id, expected) => expect(applyTimeShortcut(filter, 'created_at', id)).toBe(expected));

  it('applies shortcut after shortcut without touching a call', () => {
    let filter = 'created_at <= NOW()';
    for (const id of ['today', 'yesterday', '7d'] as const) filter = applyTimeShortcut(filter, 'created_at', id);
    expect(filter).toBe(`created_at <= NOW() AND ${c} >= DATE_SUB(NOW(), INTERVAL 7 DAY)`);
  });

  it('quotes a column name that would not read back as the column', () =>
    expect(applyTimeShortcut('', 'made at`)', 'today')).toBe('`made at``)` >= CURDATE()'));
});
