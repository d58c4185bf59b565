import { describe, expect, it } from 'vitest';
import { columnDetailsFrom, showColumnsQuery } from './columnDetails.ts';
import { tableReadBy } from './tableRead.ts';

describe('the table a statement reads', () => {
  it.each<[string, ReturnType<typeof tableReadBy>]>([
    ['SELECT * FROM users', { table: 'users' }],
    ['select * from shop.orders o', { database: 'shop', table: 'orders' }],
    ['SELECT * FROM `my db`.`odd``name` WHERE 1', { database: 'my db', table: 'odd`name' }],
    ['SELECT * FROM `order items`', { table: 'order items' }],
    ['DELETE FROM t WHERE id = 1', { table: 't' }],
    ['SELECT (SELECT 1 FROM inner_t) FROM `a`.`b`', { table: 'inner_t' }],
    ['SELECT 1', null],
    ['SELECT fromage FROM\n\tcheese', { table: 'cheese' }],
    ['UPDATE t SET a = 1', null],
  ])('%j → %j', (sql, expected) => {
    expect(tableReadBy(sql)).toStrictEqual(expected);
  });
});

describe('column lookup', () => {
  it('quotes database and table', () => {
    expect(showColumnsQuery('my`db', 't')).toBe('SHOW FULL COLUMNS FROM `my``db`.`t`;');
  });

  it('describes each column and finds the primary key', () => {
    const answer = {
      columns: ['Field', 'Type', 'Collation', 'Null', 'Key', 'Default', 'Extra', 'Privileges', 'Comment'],
      rows: [
        ['id', 'int(11)', null, 'NO', 'PRI', null, 'auto_increment', 'select', ''],
        ['name', 'varchar(20)', 'utf8mb4_general_ci', 'YES', '', 'anon', '', 'select', 'display  name'],
        ['', 'int', null, 'YES', '', null, '', '', ''],
      ],
    };
    expect(columnDetailsFrom(answer)).toStrictEqual({
      columnDetails: { id: 'int(11) NOT NULL auto_increment', name: "varchar(20) NULL DEFAULT 'anon' COMMENT 'display name'" },
      primaryKeyColumns: ['id'],
    });
  });
});
