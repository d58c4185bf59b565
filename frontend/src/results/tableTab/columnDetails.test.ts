import { describe, expect, it } from 'vitest';
import { readColumnDetails, showColumnsQuery } from './columnDetails.ts';

describe('column details', () => {
  it('describes each column and collects the primary key', () => {
    const columns = ['Field', 'Type', 'Collation', 'Null', 'Key', 'Default', 'Extra', 'Privileges', 'Comment'];
    const rows = [
      ['id', 'bigint(20)', null, 'NO', 'PRI', null, 'auto_increment', 'select', ''],
      ['tenant', 'int(11)', null, 'NO', 'pri', '0', '', 'select', 'owner  id'],
      ['note', 'varchar(20)', 'utf8mb4_general_ci', 'YES', '', null, '', 'select', ''],
      ['code', 'char(4)', null, 'NO', 'UNI', null, '', 'select', ''],
      // A unique key that allows NULL does not tell rows apart.
      ['alias', 'char(4)', null, 'YES', 'UNI', null, '', 'select', ''],
      ['', 'int', null, 'NO', '', null, '', '', ''],
    ];
    expect(readColumnDetails({ columns, rows })).toStrictEqual({
      columnDetails: {
        id: 'bigint(20) NOT NULL auto_increment',
        tenant: "int(11) NOT NULL DEFAULT '0' COMMENT 'owner id'",
        note: 'varchar(20) NULL',
        code: 'char(4) NOT NULL',
        alias: 'char(4) NULL',
      },
      primaryKeyColumns: ['id', 'tenant'],
      uniqueKeyColumns: ['code'],
    });
  });

  it('reads columns by name in any case and order', () =>
    expect(readColumnDetails({ columns: ['TYPE', 'field'], rows: [['int', 'a']] })).toStrictEqual({
      columnDetails: { a: 'int NULL' },
      primaryKeyColumns: [],
      uniqueKeyColumns: [],
    }));

  it('quotes the table it asks about', () => expect(showColumnsQuery('d`b', 't')).toBe('SHOW FULL COLUMNS FROM `d``b`.`t`;'));
});
