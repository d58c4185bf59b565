import { beforeAll, describe, expect, it } from 'vitest';
import { i18next, initI18n } from '../../i18n/index.ts';
import { finalStatus, progressStatus, type RunSummary, type Translate } from './statusText.ts';

const t: Translate = (key, values) => i18next.t(key, values);

beforeAll(async () => {
  await initI18n('en');
});

const rows = (count: number) => Array.from({ length: count }, () => [1]);
const read = (count: number) => ({ error: '', isExec: false, rowsAffected: 0, rows: rows(count) });
const write = (affected: number) => ({ error: '', isExec: true, rowsAffected: affected, rows: [] });
const base: RunSummary = { stopped: false, last: read(3), statementCount: 1, totalMs: 12.4, limitApplied: false, limit: 200 };

describe('status texts', () => {
  it('shows progress', () => {
    expect(progressStatus(t, 2, 3)).toBe('Executing 2/3...');
  });

  it.each<[string, Partial<RunSummary>, string]>([
    ['a read', {}, 'Read 3 rows in 12ms'],
    ['a read that filled an added limit', { last: read(200), limitApplied: true }, 'Read 200 rows in 12ms (more data may be available)'],
    ['a read under an added limit', { last: read(199), limitApplied: true }, 'Read 199 rows in 12ms'],
    ['a full read without an added limit', { last: read(200) }, 'Read 200 rows in 12ms'],
    ['a write', { last: write(4) }, '4 rows affected in 12ms'],
    ['two statements ending in a read', { statementCount: 2, totalMs: 30.6 }, 'Executed 2 statements in 31ms. Last result: Read 3 rows in 31ms'],
    ['three statements ending in a write', { statementCount: 3, last: write(5) }, 'Executed 3 statements in 12ms. Last result: 5 rows affected'],
    ['an error', { statementCount: 3, last: { ...read(0), error: "Table 'x' doesn't exist" } }, "Error: Table 'x' doesn't exist"],
    ['a stop, even after an error', { stopped: true, last: { ...read(0), error: 'boom' } }, 'Stopped by user'],
    ['a stop before any answer', { stopped: true, last: null }, 'Stopped by user'],
  ])('%s', (_, change, expected) => {
    expect(finalStatus(t, { ...base, ...change })).toBe(expected);
  });
});
