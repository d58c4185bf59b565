import { describe, expect, it } from 'vitest';
import { cellDetailsText } from './cellDetailsText.ts';
import { allToggled, columnMatches, columnSearchWords, toggleHidden } from './ColumnChooser.tsx';
import { consoleCountQuery, countFromResult, tableCountQuery } from './countQuery.ts';
import { parseLimit } from './LimitInput.tsx';
import { rowDataText } from './rowDataText.ts';

describe('row data text', () => {
  it('keeps exact numerics unquoted and everything else as JSON', () => {
    const text = rowDataText(
      [
        ['price', '12.3400'],
        ['code', '12'],
        ['ratio', '1e5'],
        ['bad', '012'],
        ['n', null],
        ['obj', { a: [1] }],
      ],
      { price: 'DECIMAL(10,4)', code: 'VARCHAR', ratio: 'double', bad: 'NUMERIC', obj: 'JSON' },
    );
    expect(text).toBe('{\n  "price": 12.3400,\n  "code": "12",\n  "ratio": 1e5,\n  "bad": "012",\n  "n": null,\n  "obj": {\n    "a": [\n      1\n    ]\n  }\n}');
  });

  it('an empty row is {}', () => {
    expect(rowDataText([], {})).toBe('{}');
  });

  it('the type must start with the whole word', () => {
    expect(rowDataText([['x', '1']], { x: 'DECIMALISH' })).toBe('{\n  "x": "1"\n}');
  });
});

describe('cell details text', () => {
  const texts = { invalidJson: (v: string) => `bad json ${v}`, invalidUrl: (v: string) => `bad url ${v}` };
  it.each([
    [null, 'raw', 'NULL'],
    ['{"a":1}', 'json', '{\n  "a": 1\n}'],
    ['{a', 'json', 'bad json {a'],
    ['a%20b%2F', 'urldecode', 'a b/'],
    ['%E0%A4%A', 'urldecode', 'bad url %E0%A4%A'],
    [42, 'raw', '42'],
  ] as const)('%j in %s mode', (value, mode, expected) => {
    expect(cellDetailsText(value, mode, texts)).toBe(expected);
  });
});

describe('count queries', () => {
  it.each([
    ['db', 't', '', 'SELECT COUNT(*) AS total FROM `db`.`t`;'],
    ['d`b', 'my`t', ' id > 5 ', 'SELECT COUNT(*) AS total FROM `d``b`.`my``t` WHERE id > 5;'],
  ])('table %s.%s where %j', (db, table, where, expected) => {
    expect(tableCountQuery(db, table, where)).toBe(expected);
  });

  it('a console result of an UPDATE has no count query; a SELECT has one', () => {
    expect(consoleCountQuery('UPDATE t SET a = 1')).toBeNull();
    expect(consoleCountQuery('SELECT * FROM t')).toContain('SELECT * FROM t');
  });

  it.each([
    [[[42]], 42],
    [[['1234']], 1234],
    [[[null]], null],
    [[['abc']], null],
    [[], null],
  ])('count from %j is %j', (rows, expected) => {
    expect(countFromResult(rows)).toBe(expected);
  });
});

describe('LIMIT field', () => {
  it.each([
    ['500', 300, 500],
    ['abc', 300, 300],
    ['0', 300, 300],
    ['', undefined, 200],
    ['20000', 300, 10000],
    ['12abc', 300, 300],
  ])('%j with default %j gives %d', (text, fallback, expected) => {
    expect(parseLimit(text, fallback)).toBe(expected);
  });
});

describe('column chooser', () => {
  it('unchecking "All" leaves exactly the first column; checking shows all', () => {
    expect(allToggled(false, 4)).toEqual([1, 2, 3]);
    expect(allToggled(true, 4)).toEqual([]);
  });

  it.each([
    [[], 2, 3, [2]],
    [[2, 0], 0, 3, [2]],
    [[0, 1], 2, 3, [0, 1]],
  ])('hidden %j toggling %d of %d gives %j (the last shown column stays)', (hidden, index, count, expected) => {
    expect(toggleHidden(hidden, index, count)).toEqual(expected);
  });

  it.each([
    ['user id', 'created_user_id', true],
    ['ID user', 'user_id', true],
    ['name', 'user_id', false],
    ['', 'anything', true],
  ])('search %j matches %j: %s', (search, name, expected) => {
    expect(columnMatches(name, columnSearchWords(search))).toBe(expected);
  });
});
