import { describe, expect, it } from 'vitest';
import { analyzeCompletion } from './analyze.ts';
import { caretWord } from './caretWord.ts';

/** The text with "|" marking the caret. */
function analyse(marked: string) {
  const caret = marked.indexOf('|');
  return analyzeCompletion(marked.slice(0, caret) + marked.slice(caret + 1), caret);
}

describe('completion analysis', () => {
  it.each([
    {
      text: 'SELECT * FROM |',
      context: { suggestTables: true, contextKind: 'table', autoAliasTableCompletions: true, tableTriggerWord: 'FROM', suggestColumns: false },
      autoOpen: true,
    },
    {
      text: 'SELECT | FROM t',
      context: { suggestColumns: true, contextKind: 'column', selectListColumnContext: true, statementKind: 'select', suggestFunctions: true },
      sources: [{ name: 't', virtual: false }],
    },
    {
      text: 'SELECT a.id FROM users a WHERE a.|',
      context: {
        qualifier: 'a',
        qualifierParts: ['a'],
        exclusiveColumnSuggestions: true,
        contextKind: 'alias_column',
        suggestKeywords: false,
        grammarKeywords: [],
      },
      sources: [{ name: 'users', alias: 'a', virtual: false }],
    },
    {
      text: 'SELECT `a`.`b`.| FROM t',
      context: { qualifier: 'a.b', qualifierParts: ['a', 'b'] },
    },
    {
      text: 'SELECT *| FROM t',
      context: { onStar: true, prefix: '*' },
      from: 7,
      to: 8,
    },
    {
      text: 'SELECT *| FROM t JOIN u USING (id)',
      context: { onStar: false, prefix: '*' },
    },
    {
      text: 'INSERT INTO t (a, |) VALUES (1, 2)',
      context: { insertTable: 't', insertColumns: ['a'], grammarKeywords: [], suggestColumns: true, statementKind: 'insert' },
    },
    {
      text: 'SELECT * FROM users u JOIN orders o ON |',
      context: {
        suggestJoinConditions: true,
        joinTables: [
          { name: 'users', alias: 'u' },
          { name: 'orders', alias: 'o' },
        ],
        joinRightTableCount: 1,
      },
    },
    {
      text: 'SELECT * FROM a JOIN b ON a.x = b.x JOIN c ON |',
      context: { suggestJoinConditions: true, joinTables: [{ name: 'a' }, { name: 'b' }, { name: 'c' }], joinRightTableCount: 1 },
    },
    {
      text: 'SELECT * FROM a, b JOIN c ON |',
      context: { suggestJoinConditions: true, joinTables: [{ name: 'b' }, { name: 'c' }], joinRightTableCount: 1 },
    },
    {
      text: 'SELECT id FROM a UNION SELECT id FROM b ORDER BY |',
      context: { selectOutputOnly: true },
      sources: [{ name: '', virtual: true, projection: ['id'] }],
    },
    {
      text: 'SELECT | FROM (SELECT id AS x FROM t) d',
      sources: [{ name: 'd', alias: 'd', virtual: true, projection: ['x'] }],
    },
    {
      text: 'SELECT | FROM (SELECT * FROM t) d',
      sources: [{ name: 'd', virtual: true, projection: [{ name: 't', virtual: false }] }],
    },
    {
      text: 'SELECT | FROM (SELECT u.*, o.total FROM users u JOIN orders o ON o.user_id = u.id) d',
      sources: [{ name: 'd', virtual: true, projection: [{ name: 'users', alias: 'u' }, 'total'] }],
    },
    {
      text: 'SELECT | FROM (SELECT 1) AS d (k, v)',
      sources: [{ name: 'd', virtual: true, projection: ['k', 'v'] }],
    },
    {
      text: 'WITH c AS (SELECT id AS x, name FROM t) SELECT | FROM c',
      sources: [{ name: 'c', virtual: true, projection: ['x', 'name'] }],
      cteNames: ['c'],
    },
    {
      text: 'WITH c (p, q) AS (SELECT 1, 2) SELECT c.| FROM c',
      context: { qualifier: 'c' },
      sources: [{ name: 'c', virtual: true, projection: ['p', 'q'] }],
    },
    {
      text: 'SELECT * FROM users u JOIN orders o USING (id, |',
      context: { joinUsing: { usedColumns: ['id'], merges: [] }, suggestColumns: true, grammarKeywords: [] },
    },
    {
      text: 'SELECT * FROM `us|',
      context: { suggestTables: true, prefix: 'us' },
      quoted: true,
      from: 15,
    },
    {
      text: 'SELECT * FROM ord|',
      context: { suggestTables: true, prefix: 'ord' },
      from: 14,
      to: 17,
    },
    {
      text: 'UPDATE users SET |',
      context: { suggestColumns: true, statementKind: 'update', updateTarget: { table: 'users' } },
    },
    {
      text: 'DELETE FROM logs WHERE |',
      context: { suggestColumns: true, statementKind: 'delete', deleteTarget: { table: 'logs' } },
    },
    {
      text: 'SELECT * FROM users WHERE status = |',
      context: { comparisonLeftColumn: 'status' },
    },
    {
      text: 'SELECT name, count(*) AS n FROM users GROUP BY |',
      context: { isGroupBy: true, prioritizeSelectAliases: true, selectAliases: ['n'], nonAggregatedSelectColumns: ['name'] },
    },
    {
      text: 'SELECT 1; SELECT | FROM second_table',
      sources: [{ name: 'second_table' }],
    },
    {
      text: 'WITH x AS (SELECT 1 AS one) SELECT * FROM x;\nSELECT | FROM t',
      sources: [{ name: 't', virtual: false }],
      cteNames: [],
    },
    {
      text: 'SELECT 😀, | FROM t',
      context: { suggestColumns: true },
      sources: [{ name: 't' }],
      from: 11,
    },
    {
      text: 'SELECT * FROM db1.tbl x WHERE x.|',
      sources: [{ name: 'tbl', schema: 'db1', alias: 'x' }],
    },
  ])('$text', ({ text, context, sources, ...rest }) => {
    const analysis = analyse(text);
    expect(analysis).not.toBeNull();
    if (context) expect(analysis!.context).toMatchObject(context);
    if (sources) expect(analysis!.sources).toMatchObject(sources);
    expect(analysis).toMatchObject(rest);
  });

  it.each(["SELECT 'ab|c' FROM t", 'SELECT 1 -- |', 'SELECT 1 # note|', 'SELECT /* x| */ 1', 'SELECT "a|"'])(
    'no analysis inside comments and strings: %s',
    (text) => {
      expect(analyse(text)).toBeNull();
    },
  );

  it('reads the quoted word up to its closing backtick and undoes doubled backticks', () => {
    const text = 'SELECT * FROM `a``b` WHERE 1';
    expect(caretWord(text, 18)).toEqual({ prefix: 'a`', start: 14, end: 20, quoted: true, closed: true });
    expect(caretWord('SELECT us', 9)).toEqual({ prefix: 'us', start: 7, end: 9, quoted: false, closed: false });
  });

  it.each<[string, string | null]>([
    ['SELECT 5--1 AND na|', 'na'],
    ['SELECT 1 --\tx|', null],
    ['SELECT 1 # x\nSELECT na|', 'na'],
    ["SELECT 'it\\'s| ok'", null],
    ['/*!50000 SELECT na| */', 'na'],
    ['/*!500|00 SELECT */', null],
    ['SELECT "a" na|', 'na'],
  ])('reads the caret as the server reads the text: %j', (marked, prefix) => {
    const caret = marked.indexOf('|');
    expect(caretWord(marked.replace('|', ''), caret)?.prefix ?? null).toBe(prefix);
  });

  it('offers no join conditions once a qualifier is typed in ON', () => {
    const analysis = analyse('SELECT * FROM users u JOIN orders o ON u.|');
    expect(analysis?.context).toMatchObject({ suggestJoinConditions: false, qualifier: 'u', exclusiveColumnSuggestions: true });
  });
});
