import { describe, expect, it } from 'vitest';
import type { QueryResult } from '../bridge/records.ts';
import { buildResultExportRequest, INVALID_SELECTED_ROWS, isCompleteResult, ROW_IDENTITY_MISSING } from './exportRequest.ts';

function result(patch: Partial<QueryResult> = {}): QueryResult {
  return {
    rowsTruncated: false,
    columns: ['id', 'name'],
    columnTypes: { id: 'INT', name: 'VARCHAR' },
    columnTypeNames: ['INT', 'VARCHAR'],
    rows: [
      [1, 'a'],
      [2, 'b'],
      [3, 'c'],
    ],
    rowTokens: ['t1', 't2', 't3'],
    sourceQuery: 'SELECT * FROM t',
    sourceDatabase: 'shop',
    sourceConnectionId: 'conn_shop',
    error: '',
    warning: '',
    time: 1,
    rowsAffected: 0,
    isExec: false,
    ...patch,
  };
}

describe('whether a result is complete', () => {
  it.each([
    ['SELECT * FROM t', {}, true],
    ['SELECT * FROM t LIMIT 10', {}, true],
    ['SELECT * FROM t LIMIT 3', {}, false],
    ['SELECT * FROM t LIMIT 2', {}, false],
    ['SELECT * FROM t LIMIT 1, 10', {}, false],
    ['SELECT * FROM t LIMIT 10 OFFSET 1', {}, false],
    ['SELECT * FROM (SELECT * FROM t LIMIT 1) x', {}, true],
    ['SHOW TABLES', {}, true],
    ['SELECT * FROM t', { rowsTruncated: true }, false],
    ['', {}, false],
  ] as const)('%j %j gives %s', (sourceQuery, patch, complete) => {
    expect(isCompleteResult(result({ sourceQuery, ...patch }))).toBe(complete);
  });
});

describe('snapshot or server export', () => {
  it.each([
    ['a complete plain result', {}, undefined, true],
    ['a binary column by type name', { columnTypeNames: ['INT', 'varbinary'] }, undefined, false],
    ['a binary column by column type', { columnTypeNames: [], columnTypes: { id: 'INT', name: 'LongBlob' } }, undefined, false],
    ['a spatial column', { columnTypeNames: ['GEOMETRY', 'VARCHAR'] }, undefined, false],
    ['raw values required', { rawValuesRequired: true }, undefined, false],
    ['a shortened cell', { rows: [[1, 'abc\u2026 [9000 bytes]']] }, undefined, false],
    ['a shortened cell outside the selection', { rows: [[1, 'abc\u2026 [9000 bytes]'], [2, 'b']] }, [1], true],
    ['a result cut by its LIMIT', { sourceQuery: 'SELECT * FROM t LIMIT 3' }, undefined, false],
    ['selected rows of a result cut by its LIMIT', { sourceQuery: 'SELECT * FROM t LIMIT 3' }, [0, 2], true],
    ['a truncated result', { rowsTruncated: true }, undefined, false],
    ['no source query', { sourceQuery: undefined }, undefined, false],
  ] as const)('%s', (_label, patch, selected, snapshot) => {
    const request = buildResultExportRequest({
      result: result(patch as Partial<QueryResult>),
      shownQuery: 'SELECT * FROM t LIMIT 200',
      connectionId: 'project',
      ...(selected ? { selectedRowIndexes: selected } : {}),
    });
    expect(request.useSnapshot).toBe(snapshot);
    expect(request.rows.length > 0 || !snapshot).toBe(true);
    if (!snapshot) expect(request.rows).toStrictEqual([]);
  });

  it('writes the chosen rows as copies for a selected snapshot', () => {
    const source = result();
    const request = buildResultExportRequest({ result: source, shownQuery: '', connectionId: 'p', selectedRowIndexes: [2, 0] });
    expect(request).toStrictEqual({
      connectionId: 'conn_shop',
      database: 'shop',
      query: 'SELECT * FROM t',
      columns: ['id', 'name'],
      rows: [
        [1, 'a'],
        [3, 'c'],
      ],
      selection: [],
      useSnapshot: true,
    });
    expect(request.rows[0]).not.toBe(source.rows[0]);
  });

  it('sends the selected rows with their tokens for a server export', () => {
    const request = buildResultExportRequest({
      result: result({ columnTypeNames: ['INT', 'BLOB'], sourceQuery: 'SELECT * FROM t LIMIT 200' }),
      shownQuery: '',
      connectionId: 'p',
      selectedRowIndexes: [2, 1],
    });
    expect(request.selection).toStrictEqual([
      { index: 1, token: 't2' },
      { index: 2, token: 't3' },
    ]);
    // Selected rows keep the query as it ran: the row positions belong to it.
    expect(request.query).toBe('SELECT * FROM t LIMIT 200');
    expect(request.useSnapshot).toBe(false);
  });

  it('runs the whole query again without its LIMIT, falling back to the shown query and connection', () => {
    const request = buildResultExportRequest({
      result: result({ rowsTruncated: true, sourceQuery: undefined, sourceConnectionId: undefined, sourceDatabase: undefined }),
      shownQuery: 'SELECT 1;\nSELECT * FROM t WHERE id > 1 LIMIT 200',
      connectionId: 'project',
    });
    expect(request).toMatchObject({ connectionId: 'project', database: '', query: 'SELECT * FROM t WHERE id > 1', useSnapshot: false });
  });

  it.each([[[]], [[3]], [[-1]], [[1.5]], [[1, 1]]])('refuses the selection %j', (indexes) => {
    expect(() => buildResultExportRequest({ result: result(), shownQuery: '', connectionId: 'p', selectedRowIndexes: indexes })).toThrow(
      INVALID_SELECTED_ROWS,
    );
  });

  it('refuses a server export of selected rows without their tokens', () => {
    const source = result({ rawValuesRequired: true, rowTokens: ['t1'] });
    expect(() => buildResultExportRequest({ result: source, shownQuery: '', connectionId: 'p', selectedRowIndexes: [0, 1] })).toThrow(
      ROW_IDENTITY_MISSING,
    );
  });
});
