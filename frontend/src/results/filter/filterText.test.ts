import { describe, expect, it } from 'vitest';
import { filterSortDirection, firstSortKey, itemColumn, itemSortKey, joinFilter, orderByItems, splitFilter } from './filterText.ts';

describe('splitting the WHERE bar text', () => {
  it.each([
    ['where id > 5 order by name desc limit 3;', 'id > 5', 'name desc'],
    ['', '', ''],
    ['  ;; ', '', ''],
    ['WHERE a = 1;;', 'a = 1', ''],
    ['wherever = 1', 'wherever = 1', ''],
    ['where(a = 1)', '(a = 1)', ''],
    ["note = 'x order by y'", "note = 'x order by y'", ''],
    ['note = "say \\" order by y"', 'note = "say \\" order by y"', ''],
    ["a = 'it''s' ORDER BY b", "a = 'it''s'", 'b'],
    ['`order by` = 1', '`order by` = 1', ''],
    ['a = 1 -- order by x\n AND b = 2', 'a = 1 -- order by x\n AND b = 2', ''],
    ['a = 1 /* order by x */', 'a = 1 /* order by x */', ''],
    ['a IN (SELECT id FROM t ORDER BY id LIMIT 1)', 'a IN (SELECT id FROM t ORDER BY id LIMIT 1)', ''],
    ['order_id = 3', 'order_id = 3', ''],
    ['t.order by = 1', 't.order by = 1', ''],
    ['ORDER BY id', '', 'id'],
    ['a = 1 ORDER\n\tBY id ASC, (b) DESC', 'a = 1', 'id ASC, (b) DESC'],
    ['a = 1 limit 10 order by b', 'a = 1', ''],
    ['a = 1 LIMIT 5', 'a = 1', ''],
    ['a = 1 order bye', 'a = 1 order bye', ''],
    // Comments as the server reads them: "#" to the line end, "--" only before a blank.
    ['id > 0 -- note', 'id > 0 -- note', ''],
    ['status = 1 # ORDER BY id', 'status = 1 # ORDER BY id', ''],
    ['id > 5--1 ORDER BY name', 'id > 5--1', 'name'],
    ['a = 1 /*!50000 ORDER BY b */', 'a = 1 /*!50000', 'b */'],
  ])('%j', (filter, where, orderBy) => expect(splitFilter(filter)).toStrictEqual({ where, orderBy }));

  it.each([
    ['a = 1', 'b', 'a = 1 ORDER BY b'],
    ['', 'b DESC', 'ORDER BY b DESC'],
    ['a = 1', '', 'a = 1'],
    ['', '', ''],
    // A trailing line comment would swallow the ORDER BY on the one line of the bar.
    ['id > 0 -- note', 'b', 'id > 0 /* note */ ORDER BY b'],
    ['a = 1 # x */ y  ', 'b', 'a = 1 /* x * / y */ ORDER BY b'],
    ['a = 1 /* kept */', 'b', 'a = 1 /* kept */ ORDER BY b'],
  ])('joins %j and %j', (where, orderBy, filter) => expect(joinFilter(where, orderBy)).toBe(filter));
});

describe('ORDER BY items', () => {
  it('splits at top-level commas only', () =>
    expect(orderByItems(" a DESC, FIELD(b, 1, 2), `c,d` asc , 'x,y' ")).toStrictEqual([
      'a DESC',
      'FIELD(b, 1, 2)',
      '`c,d` asc',
      "'x,y'",
    ]));

  it.each<[string, string | null, { column: string; direction: 'asc' | 'desc' } | null]>([
    ['name', 'name', null],
    ['name DESC', 'name', { column: 'name', direction: 'desc' }],
    ['`we``ird` Asc', 'we`ird', { column: 'we`ird', direction: 'asc' }],
    ['`a b`', 'a b', null],
    ['LENGTH(name) DESC', null, null],
    ['t.name ASC', null, null],
    ['name  desc', 'name', { column: 'name', direction: 'desc' }],
    // Comments are not part of the item.
    ['name -- why', 'name', null],
    ['name /* c */ DESC', 'name', { column: 'name', direction: 'desc' }],
    ['`open', null, null],
    ['1abc', null, null],
  ])('%j names %j with sort key %j', (item, column, key) => {
    expect(itemColumn(item)).toBe(column);
    expect(itemSortKey(item)).toStrictEqual(key);
  });

  it.each<[string, string, string | null]>([
    ['a = 1 ORDER BY id DESC, name', 'NAME', 'asc'],
    ['a = 1 ORDER BY id DESC, name', 'id', 'desc'],
    ['ORDER BY `id` desc, id asc', 'id', 'desc'],
    ['a = 1', 'id', null],
    ['ORDER BY LENGTH(id)', 'id', null],
  ])('the header reads %j for %s as %j', (filter, column, direction) =>
    expect(filterSortDirection(filter, column)).toBe(direction));

  it.each([
    ['x = 1 ORDER BY `created` DESC, id', { column: 'created', direction: 'desc' }],
    ['x = 1 ORDER BY id, created DESC', null],
    ['x = 1', null],
  ])('first sort key of %j', (filter, key) => expect(firstSortKey(filter)).toStrictEqual(key));
});
