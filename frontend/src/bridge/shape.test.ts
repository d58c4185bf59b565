import { describe, expect, it } from 'vitest';
import { connectionConfigShape, queryResultShape, savedSqlLibraryRecordShape } from './records.ts';
import { bool, json, list, map, number, optional, rebuild, rebuildValue, record, text, type Shape } from './shape.ts';

const inner = record({ label: text, tags: list(text), extra: optional(number) });
const outer = record({
  name: text,
  count: number,
  flag: bool,
  items: list(inner),
  lookup: map(number),
  child: inner,
  maybeList: optional(list(text)),
  note: optional(text),
  payload: json,
});

const emptyInner = { label: '', tags: [] };
const emptyOuter = { name: '', count: 0, flag: false, items: [], lookup: {}, child: emptyInner, payload: null };

describe('rebuild', () => {
  it.each<[string, Shape, unknown, unknown]>([
    ['missing keys get empty values', outer, {}, emptyOuter],
    ['null record is rebuilt as an empty record', outer, null, emptyOuter],
    [
      'null lists and maps become empty, optional null list becomes empty',
      outer,
      { name: 'n', items: null, lookup: null, maybeList: null, child: { label: 'c', tags: null } },
      { ...emptyOuter, name: 'n', child: { label: 'c', tags: [] }, maybeList: [] },
    ],
    [
      'nested records inside lists are rebuilt',
      outer,
      { items: [{ label: 'a' }, { tags: ['x'], extra: 3 }, null] },
      { ...emptyOuter, items: [{ label: 'a', tags: [] }, { label: '', tags: ['x'], extra: 3 }, emptyInner] },
    ],
    [
      'present values are kept, optional ones only when present, unknown keys dropped',
      outer,
      { name: 'n', count: 7, flag: true, note: 'hi', lookup: { a: 1 }, payload: { deep: [1, null] }, stray: 1 },
      { ...emptyOuter, name: 'n', count: 7, flag: true, note: 'hi', lookup: { a: 1 }, payload: { deep: [1, null] } },
    ],
    ['values of the wrong type count as missing', outer, { name: 5, count: '5', flag: 'yes', items: {} }, emptyOuter],
    ['a null list result is an empty list', list(text), null, []],
    ['list elements are rebuilt', list(text), ['a', null], ['a', '']],
    ['a missing text result is empty', text, null, ''],
    ['JSON cells keep null', list(list(json)), [[1, null, 'x']], [[1, null, 'x']]],
  ])('%s', (_name, shape, input, expected) => {
    expect(rebuildValue(shape, input)).toStrictEqual(expected);
  });

  it('rebuilds a connection with only its required keys', () => {
    const config = rebuild(connectionConfigShape, { id: 'c1', name: 'local', host: '127.0.0.1', port: '3306' });
    expect(config).toStrictEqual({
      id: 'c1',
      name: 'local',
      host: '127.0.0.1',
      port: '3306',
      user: '',
      password: '',
      dbname: '',
      useSsh: false,
      sshHost: '',
      sshPort: '',
      sshUser: '',
      sshKeyPath: '',
      sshPassword: '',
    });
    expect(Object.keys(config)).not.toContain('starredDatabases');
  });

  it('rebuilds a query result whose lists arrive as null', () => {
    const result = rebuild(queryResultShape, { columns: null, rows: null, columnTypes: null, error: 'boom' });
    expect(result.columns).toStrictEqual([]);
    expect(result.rows).toStrictEqual([]);
    expect(result.columnTypes).toStrictEqual({});
    expect(result.error).toBe('boom');
    expect(result.rowTokens).toBeUndefined();
  });

  it('rebuilds the saved SQL library with nested records', () => {
    const library = rebuild(savedSqlLibraryRecordShape, { folders: null, files: [{ id: 'f1', name: 'q.sql' }] });
    expect(library.folders).toStrictEqual([]);
    expect(library.files[0]).toMatchObject({ id: 'f1', name: 'q.sql', sqlText: '', sqlLoaded: false, orderIndex: 0 });
    expect(library.files[0]).not.toHaveProperty('folderId');
  });
});
