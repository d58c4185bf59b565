import { describe, expect, it } from 'vitest';
import { splitStatementTexts, splitStatements } from './index.ts';

const hard = (text: string): string[] => splitStatements(text, false).map((s) => s.sql);
const soft = (text: string): string[] => splitStatements(text).map((s) => s.sql);

describe('hard split: lexical states', () => {
  it.each<[string, string, string[]]>([
    ['plain semicolons', 'SELECT 1; SELECT 2;', ['SELECT 1', 'SELECT 2']],
    ['single-quoted string', "SELECT 'a;b'; SELECT 2", ["SELECT 'a;b'", 'SELECT 2']],
    ['backslash in a string', "SELECT 'it\\'s; ok'; SELECT 2", ["SELECT 'it\\'s; ok'", 'SELECT 2']],
    ['doubled quote', "SELECT 'it''s; ok'; SELECT 2", ["SELECT 'it''s; ok'", 'SELECT 2']],
    ['double quotes, doubled', 'SELECT "a"";b"; SELECT 2', ['SELECT "a"";b"', 'SELECT 2']],
    ['double quotes, backslash', 'SELECT "say \\"hi\\"; ok"; SELECT 2', ['SELECT "say \\"hi\\"; ok"', 'SELECT 2']],
    ['an escaped double quote hides what follows', 'SELECT "a\\"; DELETE FROM t; -- "', ['SELECT "a\\"; DELETE FROM t; -- "']],
    ['quoted identifier', 'SELECT `a;b`, `x``;y`; SELECT 2', ['SELECT `a;b`, `x``;y`', 'SELECT 2']],
    // Brackets and dollar signs quote nothing to the server or the mariadb client; $x$ is a name.
    ['brackets are no quotes', 'SELECT [a;b]; SELECT 2', ['SELECT [a', 'b]', 'SELECT 2']],
    ['dollar signs are no quotes', 'SELECT $x$; SELECT $$a;b$$', ['SELECT $x$', 'SELECT $$a', 'b$$']],
    ['dollar signs inside a name', "SELECT a$$b; SELECT 'x$$y'", ['SELECT a$$b', "SELECT 'x$$y'"]],
    ['dash comment', 'SELECT 1 -- a;b\n; SELECT 2', ['SELECT 1', 'SELECT 2']],
    ['dash comment at the end', 'SELECT 1 --', ['SELECT 1']],
    ['hash comment', 'SELECT 1 # a;b\n; SELECT 2', ['SELECT 1', 'SELECT 2']],
    ['block comment kept inside', 'SELECT /* ; */ 1; SELECT 2', ['SELECT /* ; */ 1', 'SELECT 2']],
    ['unterminated block comment', 'SELECT 1; /* ; SELECT 2', ['SELECT 1']],
    ['unterminated string runs to the end', "SELECT 'a; SELECT 2", ["SELECT 'a; SELECT 2"]],
    ['trailing comment left out', 'SELECT 1 -- done\n', ['SELECT 1']],
    ['empty statements dropped', ' ;; ;\n', []],
    ['empty text', '', []],
    ['CR LF lines', 'SELECT 1;\r\nSELECT 2\r\n', ['SELECT 1', 'SELECT 2']],
    // "5--1" is arithmetic to MySQL; cutting the rest of the line would drop the WHERE.
    ['dashes without a blank', 'UPDATE t SET a = 5--1 WHERE id = 3', ['UPDATE t SET a = 5--1 WHERE id = 3']],
    ['dashes without a blank split at ;', 'SELECT 5--1; SELECT 2', ['SELECT 5--1', 'SELECT 2']],
  ])('%s', (_name, text, expected) => {
    expect(hard(text)).toEqual(expected);
  });

  it('gives offsets: hitFrom after the separator, to before trailing comments', () => {
    expect(splitStatements('SELECT 1;  SELECT 2 -- c\n;', false)).toEqual([
      { hitFrom: 0, from: 0, to: 8, sql: 'SELECT 1' },
      { hitFrom: 9, from: 11, to: 19, sql: 'SELECT 2' },
    ]);
  });

  it('counts offsets in UTF-16 units', () => {
    const text = "SELECT '😀'; SELECT 2";
    const [first, second] = splitStatements(text);
    expect(first?.to).toBe(text.indexOf(';'));
    expect(second?.from).toBe(text.lastIndexOf('SELECT'));
  });
});

describe('hard split: DELIMITER lines', () => {
  it('splits at a custom delimiter; the DELIMITER lines belong to no statement', () => {
    const text = 'DELIMITER $$\nCREATE PROCEDURE p()\nBEGIN\n  SELECT 1;\nEND$$\nDELIMITER ;\nSELECT 2;';
    const body = 'CREATE PROCEDURE p()\nBEGIN\n  SELECT 1;\nEND';
    expect(splitStatements(text, false)).toEqual([
      { hitFrom: 13, from: 13, to: 13 + body.length, sql: body },
      { hitFrom: text.indexOf('SELECT 2'), from: text.indexOf('SELECT 2'), to: text.length - 1, sql: 'SELECT 2' },
    ]);
  });

  it.each<[string, string, string[]]>([
    ['any case, indented', '  delimiter ;;\nSELECT 1;; SELECT 2;;', ['SELECT 1', 'SELECT 2']],
    ['semicolons are ordinary', 'DELIMITER //\nSELECT 1; SELECT 2//', ['SELECT 1; SELECT 2']],
    ['a comment before the delimiter stays', 'DELIMITER //\nSELECT 1 /* keep */ //', ['SELECT 1 /* keep */']],
    ['no dollar quotes under a delimiter', 'DELIMITER //\nSELECT $$ //\nSELECT 2 //', ['SELECT $$', 'SELECT 2']],
    // As in the mariadb client, a DELIMITER line is a command only while no statement is pending.
    ['not a command inside a statement', 'SELECT 1\nDELIMITER $$\nSELECT 2$$', ['SELECT 1\nDELIMITER $$\nSELECT 2$$']],
    ['without an argument the line is dropped', 'DELIMITER \nSELECT 1;', ['SELECT 1']],
    ['the argument is the first word', 'DELIMITER $$ rest\nSELECT 1$$ SELECT 2$$', ['SELECT 1', 'SELECT 2']],
    ['after a comment line', '-- note\nDELIMITER //\nSELECT 1; SELECT 2//', ['SELECT 1; SELECT 2']],
    ['not first on its line', 'SELECT 1; DELIMITER $$', ['SELECT 1', 'DELIMITER $$']],
    ['inside a comment', '/*\nDELIMITER $$\n*/ SELECT 1; SELECT 2', ['SELECT 1', 'SELECT 2']],
  ])('%s', (_name, text, expected) => {
    expect(hard(text)).toEqual(expected);
  });

  it('takes a CR LF pair as one line break', () => {
    expect(splitStatements('DELIMITER //\r\nSELECT 1//', false)[0]?.hitFrom).toBe(14);
  });
});

describe('hard split: routine bodies', () => {
  const procedure = 'CREATE PROCEDURE p()\nBEGIN\n  SELECT 1;\n  SELECT 2;\nEND';
  it.each<[string, string, string[]]>([
    ['inner semicolons without DELIMITER', `${procedure};\nSELECT 3;`, [procedure, 'SELECT 3']],
    [
      'END IF, LOOP, CASE, REPEAT, WHILE do not close the block',
      'CREATE PROCEDURE p(x INT) BEGIN IF x THEN SELECT 1; END IF; l: LOOP LEAVE l; END LOOP; ' +
        'CASE x WHEN 1 THEN SELECT 2; END CASE; REPEAT SET x = x - 1; UNTIL x < 0 END REPEAT; ' +
        'WHILE x < 3 DO SET x = x + 1; END WHILE; END; SELECT 9',
      [
        'CREATE PROCEDURE p(x INT) BEGIN IF x THEN SELECT 1; END IF; l: LOOP LEAVE l; END LOOP; ' +
          'CASE x WHEN 1 THEN SELECT 2; END CASE; REPEAT SET x = x - 1; UNTIL x < 0 END REPEAT; ' +
          'WHILE x < 3 DO SET x = x + 1; END WHILE; END',
        'SELECT 9',
      ],
    ],
    [
      'nested blocks',
      'CREATE PROCEDURE p() BEGIN BEGIN SELECT 1; END; BEGIN SELECT 2; END; END; SELECT 3',
      ['CREATE PROCEDURE p() BEGIN BEGIN SELECT 1; END; BEGIN SELECT 2; END; END', 'SELECT 3'],
    ],
    [
      'a CASE expression ends with a bare END',
      'CREATE FUNCTION f() RETURNS INT\nBEGIN\n  RETURN CASE WHEN 1 THEN 2 END;\nEND; SELECT 1',
      ['CREATE FUNCTION f() RETURNS INT\nBEGIN\n  RETURN CASE WHEN 1 THEN 2 END;\nEND', 'SELECT 1'],
    ],
    [
      'a variable is not a keyword',
      'CREATE PROCEDURE p() BEGIN SET @begin = 1; END; SELECT 2',
      ['CREATE PROCEDURE p() BEGIN SET @begin = 1; END', 'SELECT 2'],
    ],
    [
      'a qualified name is not a keyword',
      'CREATE PROCEDURE p() BEGIN SELECT t.end FROM t; SELECT 1; END; SELECT 2',
      ['CREATE PROCEDURE p() BEGIN SELECT t.end FROM t; SELECT 1; END', 'SELECT 2'],
    ],
    [
      'keywords in any case',
      'create procedure p() begin select 1; end; select 2',
      ['create procedure p() begin select 1; end', 'select 2'],
    ],
    [
      'a definer before the kind',
      'CREATE DEFINER=`root`@`%` TRIGGER tr BEFORE INSERT ON t FOR EACH ROW BEGIN SET NEW.a = 1; END; SELECT 2',
      ['CREATE DEFINER=`root`@`%` TRIGGER tr BEFORE INSERT ON t FOR EACH ROW BEGIN SET NEW.a = 1; END', 'SELECT 2'],
    ],
    ['not a routine: a view', 'CREATE VIEW v AS SELECT begin FROM t; SELECT 2', ['CREATE VIEW v AS SELECT begin FROM t', 'SELECT 2']],
    [
      'a routine without BEGIN ends at its semicolon',
      'CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1; SELECT 2',
      ['CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1', 'SELECT 2'],
    ],
    ['an unclosed body runs to the end', 'CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2;', ['CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2;']],
    ['a non-routine BEGIN', 'BEGIN; SELECT 1; COMMIT;', ['BEGIN', 'SELECT 1', 'COMMIT']],
  ])('%s', (_name, text, expected) => {
    expect(hard(text)).toEqual(expected);
  });
});

describe('soft starts', () => {
  it('two SELECTs on two lines are two statements, each from its line start', () => {
    expect(splitStatements('SELECT 1\nSELECT 2')).toEqual([
      { hitFrom: 0, from: 0, to: 8, sql: 'SELECT 1' },
      { hitFrom: 9, from: 9, to: 17, sql: 'SELECT 2' },
    ]);
  });

  it('a piece ends at its last significant character; the next hit region starts at its line', () => {
    const text = 'SELECT 1 -- a\n-- b\n  /* c */ SELECT 2';
    expect(splitStatements(text)).toEqual([
      { hitFrom: 0, from: 0, to: 8, sql: 'SELECT 1' },
      { hitFrom: text.indexOf('  /*'), from: text.indexOf('SELECT 2'), to: text.length, sql: 'SELECT 2' },
    ]);
  });

  it.each<[string, string]>([
    ['UNION ALL on the next line', 'SELECT 1\nUNION ALL SELECT 2'],
    ['UNION ALL before the line', 'SELECT 1 UNION ALL\nSELECT 2'],
    ['INTERSECT DISTINCT', 'SELECT 1 INTERSECT DISTINCT\nSELECT 2'],
    ['INSERT … SELECT', 'INSERT INTO t\nSELECT * FROM u'],
    ['INSERT … WITH … SELECT', 'INSERT INTO t\nWITH x AS (SELECT 1)\nSELECT * FROM x'],
    ['UPDATE … SET', 'UPDATE t\nSET a = 1'],
    ['ALTER TABLE … ADD, DROP', 'ALTER TABLE t\nADD c INT,\nDROP d'],
    ['ALTER TABLE … ALTER, SET', 'ALTER TABLE t\nALTER COLUMN c SET DEFAULT 1,\nDROP COLUMN d'],
    ['ALTER TABLE … TRUNCATE PARTITION', 'ALTER TABLE t\nTRUNCATE PARTITION p0'],
    ['EXPLAIN … SELECT', 'EXPLAIN\nSELECT 1'],
    ['WITH … SELECT', 'WITH x AS (SELECT 1)\nSELECT * FROM x'],
    ['CREATE … SELECT', 'CREATE TABLE t AS\nSELECT 1'],
    ['inside parentheses', 'SELECT a FROM t WHERE a IN (\nSELECT b FROM u)'],
    ['REPLACE( is a function call', "SELECT\nREPLACE(a, 'x', 'y') AS r\nFROM t"],
    ['TRUNCATE( is a function call', 'SELECT\nTRUNCATE (a, 2)\nFROM t'],
    ['COMMENT without ON', "CREATE TABLE t (a INT)\nCOMMENT 'x'"],
    ['a line inside a string', "SELECT 'a\nSELECT b'"],
    ['a keyword as part of a name', 'SELECT 1\nSELECTED'],
    ['MERGE clauses', 'MERGE INTO t USING s ON (t.id = s.id)\nWHEN MATCHED THEN\nUPDATE\nSET a = 1\nWHEN NOT MATCHED THEN\nINSERT (a) VALUES (1)'],
    ['a routine body', 'DELIMITER $$\nCREATE PROCEDURE p()\nBEGIN\n  UPDATE t SET a = 1;\n  SET @x = 1;\n  DELETE FROM t;\nEND$$'],
    ['a routine body without BEGIN', 'CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO\nDELETE FROM logs'],
    ['a routine body of one word', 'CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO\nCOMMIT'],
    ['a keyword line before the routine kind', 'CREATE OR\nREPLACE PROCEDURE p()\nBEGIN\n  SELECT 1;\nEND'],
  ])('%s stays one statement', (_name, text) => {
    expect(soft(text)).toHaveLength(1);
  });

  it.each<[string, string, string[]]>([
    ['keywords in any case', 'select 1\nSeLeCt 2', ['select 1', 'SeLeCt 2']],
    ['mid-line statement', 'SELECT 1; SELECT 2\nSELECT 3', ['SELECT 1', 'SELECT 2', 'SELECT 3']],
    ['after a block comment over lines', 'SELECT 1\n/* a\nb */ SELECT 2', ['SELECT 1', 'SELECT 2']],
    ['REPLACE INTO', 'SELECT 1\nREPLACE INTO t VALUES (1)', ['SELECT 1', 'REPLACE INTO t VALUES (1)']],
    ['COMMENT ON', "SELECT 1\nCOMMENT ON TABLE t IS 'x'", ['SELECT 1', "COMMENT ON TABLE t IS 'x'"]],
    ['WITH body seen once', 'WITH x AS (SELECT 1)\nSELECT * FROM x\nSELECT 2', ['WITH x AS (SELECT 1)\nSELECT * FROM x', 'SELECT 2']],
    ['EXPLAIN takes one statement', 'EXPLAIN\nSELECT 1\nSELECT 2', ['EXPLAIN\nSELECT 1', 'SELECT 2']],
    ['DESC of a table', 'DESC t\nSELECT 1', ['DESC t', 'SELECT 1']],
    ['UPDATE then UPDATE', 'UPDATE t SET a = 1\nUPDATE u SET b = 2', ['UPDATE t SET a = 1', 'UPDATE u SET b = 2']],
    [
      'a statement after a closed routine body',
      'CREATE PROCEDURE p()\nBEGIN\n  UPDATE t SET a = 1;\nEND\nUPDATE t SET a = 2',
      ['CREATE PROCEDURE p()\nBEGIN\n  UPDATE t SET a = 1;\nEND', 'UPDATE t SET a = 2'],
    ],
  ])('%s', (_name, text, expected) => {
    expect(soft(text)).toEqual(expected);
  });

  it('is off on request', () => {
    expect(soft('SELECT 1\nSELECT 2')).toHaveLength(2);
    expect(hard('SELECT 1\nSELECT 2')).toEqual(['SELECT 1\nSELECT 2']);
  });
});

describe('splitStatementTexts', () => {
  it('gives trimmed texts and honours the soft-start switch', () => {
    const text = ' SELECT 1 ;\n\nSELECT 2\nSELECT 3 ; ; ';
    expect(splitStatementTexts(text)).toEqual(['SELECT 1', 'SELECT 2', 'SELECT 3']);
    expect(splitStatementTexts(text, false)).toEqual(['SELECT 1', 'SELECT 2\nSELECT 3']);
    expect(splitStatementTexts('  -- nothing\n')).toEqual([]);
  });
});
