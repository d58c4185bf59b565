import { describe, expect, it } from 'vitest';
import type { WorkspaceTab } from '../workspaceTab.ts';
import { DRAFT_TEXT_LIMIT, isTooLargeForDraft, keepsWhenClosed, tabFromState, tabStateOf } from './tabState.ts';

const script: WorkspaceTab = {
  id: 'script-p-1',
  type: 'script',
  name: 'Untitled-1.sql',
  dbName: 'shop',
  query: "SELECT 'a;b'\nFROM t",
  isPersisted: true,
  dirty: true,
  scriptFolderId: 'folder-1',
  isExecuting: true,
  status: 'Executing…',
  resultTabs: [{ id: 'r1', name: 'Result 1' }],
};
const table: WorkspaceTab = {
  id: 'table-p-shop-orders',
  type: 'table',
  name: 'orders',
  dbName: 'shop',
  tableName: 'orders',
  query: 'SELECT * FROM `shop`.`orders` LIMIT 50',
  filter: 'id > 3 ORDER BY id DESC',
  limit: 50,
  sortColumn: 'id',
  sortDirection: 'desc',
  result: { columns: ['id'], rows: [['4']] } as unknown as WorkspaceTab['result'],
};
const ddl: WorkspaceTab = { id: 'ddl-p-shop-orders', type: 'ddl', name: 'orders · DDL', dbName: 'shop', tableName: 'orders', query: 'CREATE TABLE …' };

describe('tab state', () => {
  it.each([
    ['a script keeps text, dot, folder, caret and scroll', script, { selection: { ranges: [{ anchor: 3, head: 7 }], main: 0 }, scrollTop: 120 }],
    ['a table keeps its WHERE text, page size and sort', table, {}],
    ['a DDL view keeps only which table', ddl, {}],
  ])('%s and comes back the same', (_name, tab, view) => {
    const stored = JSON.parse(JSON.stringify(tabStateOf(tab, view))) as unknown;
    const back = tabFromState(tab.id, stored);
    expect(back).not.toBeNull();
    const expected: Partial<WorkspaceTab> = { id: tab.id, type: tab.type, name: tab.name, dbName: tab.dbName, ...(tab.tableName ? { tableName: tab.tableName } : {}) };
    if (tab.type === 'script') Object.assign(expected, { query: tab.query, isPersisted: true, dirty: true, scriptFolderId: 'folder-1' });
    if (tab.type === 'table') Object.assign(expected, { query: '', filter: tab.filter, limit: 50, sortColumn: 'id', sortDirection: 'desc' });
    if (tab.type === 'ddl') Object.assign(expected, { query: '' });
    expect(back?.tab).toStrictEqual(expected);
    expect(back?.selection).toStrictEqual((view as { selection?: unknown }).selection);
    expect(back?.scrollTop).toBe((view as { scrollTop?: number }).scrollTop);
  });

  it('leaves results and run state out of what is stored', () => {
    const stored = tabStateOf(table) as unknown as Record<string, unknown>;
    expect(Object.keys(stored).sort()).toStrictEqual(['dbName', 'filter', 'limit', 'name', 'sortColumn', 'sortDirection', 'tableName', 'type']);
    expect(Object.keys(tabStateOf(script)).sort()).toStrictEqual(['dbName', 'dirty', 'isPersisted', 'name', 'query', 'scriptFolderId', 'type']);
  });

  it.each([
    ['not an object', 'text'],
    ['an unknown type', { type: 'chart', name: 'x', dbName: 'db' }],
    ['no name', { type: 'script', dbName: 'db' }],
    ['a table without its table', { type: 'table', name: 't', dbName: 'db' }],
  ])('refuses %s', (_name, stored) => {
    expect(tabFromState('id', stored)).toBeNull();
  });

  it('drops a malformed caret and scroll but keeps the text', () => {
    const back = tabFromState('s', { type: 'script', name: 'a.sql', dbName: 'db', query: 'x', selection: { ranges: [{ anchor: 'a' }], main: 0 }, scrollTop: -5 });
    expect(back?.tab.query).toBe('x');
    expect(back?.selection).toBeUndefined();
    expect(back?.scrollTop).toBeUndefined();
  });

  it('bounds drafts and keeps only consoles with text when closed', () => {
    expect(isTooLargeForDraft(tabStateOf({ ...script, query: 'x'.repeat(DRAFT_TEXT_LIMIT) }))).toBe(false);
    expect(isTooLargeForDraft(tabStateOf({ ...script, query: 'x'.repeat(DRAFT_TEXT_LIMIT + 1) }))).toBe(true);
    expect([script, { ...script, query: ' \n ' }, table, ddl].map(keepsWhenClosed)).toStrictEqual([true, false, false, false]);
  });
});
