import { describe, expect, it } from 'vitest';
import { quoteIdentifier, quoteString, quoteTableName, valueLiteral } from './index.ts';

describe('generated SQL text', () => {
  it.each([
    ['users', '`users`'],
    ['we`ird', '`we``ird`'],
    ['``', '``````'],
    ['', '``'],
  ])('quotes identifier %j', (name, expected) => expect(quoteIdentifier(name)).toBe(expected));

  it('quotes a database and table part by part', () => {
    expect(quoteTableName('sh`op', 'a.b')).toBe('`sh``op`.`a.b`');
    expect(quoteTableName('', 't')).toBe('`t`');
  });

  it.each<[unknown, string]>([
    [null, 'NULL'],
    [undefined, 'NULL'],
    [42, '42'],
    [-1.5, '-1.5'],
    [Number.NaN, "'NaN'"],
    [12345678901234567890n, '12345678901234567890'],
    [true, '1'],
    ["It's", "'It''s'"],
    ['12.50', "'12.50'"],
    ["\\'; DROP TABLE t; --", "'\\\\''; DROP TABLE t; --'"],
    ['C:\\new\\', "'C:\\\\new\\\\'"],
    ['nul\0ctrl-z\x1aline\nfeed', "'nul\\0ctrl-z\\Zline\nfeed'"],
    [{ a: 1 }, '\'{"a":1}\''],
  ])('literal case %#: %s', (value, expected) => expect(valueLiteral(value)).toBe(expected));

  it('doubles single quotes in strings', () => expect(quoteString("a''b")).toBe("'a''''b'"));
});
