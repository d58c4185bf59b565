import { describe, expect, it } from 'vitest';
import { buildFullValueQuery } from './fullValue.ts';
import { isTruncatedPreview, previewByteCount } from './truncated.ts';

const preview = 'abc\u2026 [9000 bytes]';

describe('full value query', () => {
  it.each([
    [
      'primary key matched case-insensitively',
      { columns: ['ID', 'body'], rowValues: [7, preview], primaryKeyColumns: ['id'] },
      '/* pellory:full-cells */ SELECT `body` FROM `db`.`t` WHERE `ID` = 7 LIMIT 1;',
    ],
    [
      'no key: every other column, truncated previews left out',
      { columns: ['a', 'body', 'other', 'n'], rowValues: ["O'Brien", preview, preview, null] },
      "/* pellory:full-cells */ SELECT `body` FROM `db`.`t` WHERE `a` = 'O''Brien' AND `n` IS NULL LIMIT 1;",
    ],
    [
      'hostile names and values are quoted',
      { column: 'b`ody', columns: ['k`ey', 'b`ody'], rowValues: ["x'; DROP TABLE t; --", preview], primaryKeyColumns: ['K`EY'] },
      "/* pellory:full-cells */ SELECT `b``ody` FROM `db`.`t` WHERE `k``ey` = 'x''; DROP TABLE t; --' LIMIT 1;",
    ],
    [
      'key columns the result lacks fall back to the other columns',
      { columns: ['a', 'body'], rowValues: [true, preview], primaryKeyColumns: ['id'] },
      '/* pellory:full-cells */ SELECT `body` FROM `db`.`t` WHERE `a` = 1 LIMIT 1;',
    ],
    [
      'structured values as quoted JSON',
      { columns: ['j', 'body'], rowValues: [{ a: "it's" }, preview] },
      '/* pellory:full-cells */ SELECT `body` FROM `db`.`t` WHERE `j` = \'{"a":"it\'\'s"}\' LIMIT 1;',
    ],
  ])('%s', (_, extra, expected) => {
    expect(buildFullValueQuery({ dbName: 'db', tableName: 't', column: 'body', primaryKeyColumns: [], ...extra })).toBe(expected);
  });

  it('a row whose other values are all previews cannot be identified', () => {
    expect(buildFullValueQuery({ dbName: 'db', tableName: 't', column: 'body', columns: ['other', 'body'], rowValues: [preview, preview] })).toBeNull();
  });

  it('database and table names are quoted part by part', () => {
    expect(buildFullValueQuery({ dbName: 'd`b', tableName: 'a.b', column: 'c', columns: ['id', 'c'], rowValues: [1, preview] })).toBe(
      '/* pellory:full-cells */ SELECT `c` FROM `d``b`.`a.b` WHERE `id` = 1 LIMIT 1;',
    );
  });

  it.each([
    [preview, true, 9000],
    ['abc\u2026 [12 bytes] tail', false, null],
    ['abc... [12 bytes]', false, null],
    [12, false, null],
  ])('%j is a preview: %s', (value, truncated, bytes) => {
    expect(isTruncatedPreview(value)).toBe(truncated);
    expect(previewByteCount(value)).toBe(bytes);
  });
});
