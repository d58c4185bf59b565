import { describe, expect, it } from 'vitest';
import { buildTableCountQuery, buildTableExportQuery, buildTableSelect } from './tableQueries.ts';

describe('table tab statements', () => {
  it.each([
    [{ filter: '' }, 'SELECT * FROM `shop`.`orders`;'],
    [{ filter: '', limit: 200 }, 'SELECT * FROM `shop`.`orders` LIMIT 200;'],
    [{ filter: 'where id > 5 order by name desc limit 3;', limit: 50 }, 'SELECT * FROM `shop`.`orders` WHERE id > 5 ORDER BY name desc LIMIT 50;'],
    [{ filter: '', limit: 0 }, 'SELECT * FROM `shop`.`orders` LIMIT 1;'],
    [{ filter: '', limit: 50000 }, 'SELECT * FROM `shop`.`orders` LIMIT 10000;'],
    [{ filter: 'a = 1', sortColumn: 'na`me', sortDirection: 'desc', limit: 10 }, 'SELECT * FROM `shop`.`orders` WHERE a = 1 ORDER BY `na``me` DESC LIMIT 10;'],
    [{ filter: 'ORDER BY id', sortColumn: 'name', sortDirection: 'asc' }, 'SELECT * FROM `shop`.`orders` ORDER BY id;'],
    [{ filter: '', sortColumn: 'name', sortDirection: '' }, 'SELECT * FROM `shop`.`orders`;'],
    // A comment ending the user's text ends its line, so the generated clauses stay code.
    [{ filter: 'id > 0 -- note', limit: 200 }, 'SELECT * FROM `shop`.`orders` WHERE id > 0 -- note\nLIMIT 200;'],
    [
      { filter: 'status = 1 # ORDER BY id', sortColumn: 'name', sortDirection: 'asc', limit: 200 },
      'SELECT * FROM `shop`.`orders` WHERE status = 1 # ORDER BY id\nORDER BY `name` ASC LIMIT 200;',
    ],
    [{ filter: 'a = 1 ORDER BY b -- why', limit: 5 }, 'SELECT * FROM `shop`.`orders` WHERE a = 1 ORDER BY b -- why\nLIMIT 5;'],
  ])('SELECT for %j', (input, sql) => expect(buildTableSelect({ database: 'shop', table: 'orders', ...input })).toBe(sql));

  it('quotes hostile database and table names part by part', () =>
    expect(buildTableSelect({ database: 'db`x', table: 'a.b', filter: '', limit: 5 })).toBe('SELECT * FROM `db``x`.`a.b` LIMIT 5;'));

  it('export query drops only the limit', () =>
    expect(buildTableExportQuery({ database: 'd', table: 't', filter: 'a = 1 ORDER BY b LIMIT 4', limit: 9 })).toBe(
      'SELECT * FROM `d`.`t` WHERE a = 1 ORDER BY b;',
    ));

  it.each([
    ['', 'SELECT COUNT(*) AS total FROM `d`.`t`;'],
    ['a = 1 ORDER BY b LIMIT 2', 'SELECT COUNT(*) AS total FROM `d`.`t` WHERE a = 1;'],
    ['ORDER BY b', 'SELECT COUNT(*) AS total FROM `d`.`t`;'],
    ['id > 0 -- note', 'SELECT COUNT(*) AS total FROM `d`.`t` WHERE id > 0 -- note\n;'],
  ])('count query for %j', (filter, sql) => expect(buildTableCountQuery('d', 't', filter)).toBe(sql));
});
