import { describe, expect, it } from 'vitest';
import type { QueryResult } from '../../bridge/records.ts';
import { ddlTextOf, showCreateQuery } from './ddl.ts';

describe('DDL text', () => {
  it('asks for full cells and quotes names', () => {
    expect(showCreateQuery('shop', 'a`b')).toBe('/* pellory:full-cells */ SHOW CREATE TABLE `shop`.`a``b`;');
  });

  it.each<[string, Pick<QueryResult, 'error' | 'columns' | 'rows'>, string | null]>([
    ['a table', { error: '', columns: ['Table', 'Create Table'], rows: [['t', 'CREATE TABLE t (id int)']] }, 'CREATE TABLE t (id int)'],
    ['a view', { error: '', columns: ['View', 'Create View', 'character_set_client'], rows: [['v', 'CREATE VIEW v AS SELECT 1', 'utf8']] }, 'CREATE VIEW v AS SELECT 1'],
    ['another shape', { error: '', columns: ['a', 'b'], rows: [['x', 2]] }, '["x",2]'],
    ['no row', { error: '', columns: ['Table', 'Create Table'], rows: [] }, null],
    ['an error', { error: "Table 'x' doesn't exist", columns: [], rows: [] }, null],
  ])('%s', (_, answer, expected) => {
    expect(ddlTextOf(answer)).toBe(expected);
  });
});
