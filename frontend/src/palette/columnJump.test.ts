import { describe, expect, it } from 'vitest';
import type { QueryResult } from '../bridge/records.ts';
import type { WorkspaceTab } from '../shell/workspace/workspaceTab.ts';
import { jumpSourceOf, rankColumns } from './columnJump.ts';

function result(columns: string[]): QueryResult {
  return {
    columns,
    columnTypes: Object.fromEntries(columns.map((name) => [name, name === 'id' ? 'INT' : 'VARCHAR'])),
    rows: [],
    rowsTruncated: false,
    error: '',
    warning: '',
    time: 0,
    rowsAffected: 0,
    isExec: false,
  };
}

const base: WorkspaceTab = { id: 't1', type: 'table', name: 'users', dbName: 'shop', query: '' };

describe('jumpSourceOf', () => {
  it.each<[string, WorkspaceTab | null, { viewId: string; columns: [string, string][] } | null]>([
    ['no tab', null, null],
    ['a table tab without result', base, null],
    [
      'a table tab, hidden columns left out, details before types',
      { ...base, result: result(['id', 'name', 'secret']), hiddenColumnIndexes: [2], columnDetails: { name: 'varchar(40) NOT NULL' } },
      { viewId: 't1', columns: [['id', 'INT'], ['name', 'varchar(40) NOT NULL']] },
    ],
    ['a script tab without results', { ...base, type: 'script', resultTabs: [] }, null],
    [
      "a script tab: its active result tab's columns",
      {
        ...base,
        type: 'script',
        activeResultTabId: 'r2',
        resultTabs: [
          { id: 'r1', name: 'Result 1', result: result(['a']) },
          { id: 'r2', name: 'Result 2', result: result(['id', 'total']) },
        ],
      },
      { viewId: 'r2', columns: [['id', 'INT'], ['total', 'VARCHAR']] },
    ],
    ['a DDL tab', { ...base, type: 'ddl', result: result(['id']) }, null],
  ])('%s', (_label, tab, expected) => {
    const source = jumpSourceOf(tab);
    expect(source && { viewId: source.viewId, columns: source.columns.map((column) => [column.name, column.definition]) }).toStrictEqual(expected);
  });
});

describe('rankColumns', () => {
  const columns = ['user_id', 'name', 'id_card', 'id', 'grid_code', 'ID2'].map((name, index) => ({ name, index, definition: '' }));
  it.each([
    // Equal scores: the match in id_card starts earlier than in user_id.
    ['id', ['id', 'ID2', 'id_card', 'user_id', 'grid_code']],
    ['  ', ['user_id', 'name', 'id_card', 'id', 'grid_code', 'ID2']],
    ['id card', ['id_card']],
    ['zz', []],
  ])('%j lists %j', (query, expected) => {
    expect(rankColumns(columns, query).map((column) => column.name)).toStrictEqual(expected);
  });

  it('keeps result order between equal score and position', () => {
    const same = ['b_x', 'a_x'].map((name, index) => ({ name, index, definition: '' }));
    expect(rankColumns(same, 'x').map((column) => column.name)).toStrictEqual(['b_x', 'a_x']);
  });
});
