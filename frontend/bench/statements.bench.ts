// Statement utilities on a 1 MB script of 10,000 mixed statements: the split must keep well
// above 20 MB/s and the caret lookup inside one 16 ms frame.
//   cd frontend && npx vitest bench --run bench/statements.bench.ts

import { bench, describe } from 'vitest';
import { splitStatements, statementAtCaret, statementToRun } from '../src/console/statements/index.ts';

const corpus = [
  "SELECT id, name, 'it''s; fine' AS note FROM users WHERE email LIKE '%@example.com' ORDER BY id;",
  'INSERT INTO orders (user_id, total, note) VALUES (1, 12.50, "a \\"quoted\\" ; value");',
  '-- a line comment; with a semicolon\nUPDATE orders SET total = total * 1.1 WHERE id IN (1, 2, 3);',
  '/* block; comment */ DELETE FROM order_items WHERE order_id = 7;',
  'select count(*)\nfrom orders o\njoin users u on u.id = o.user_id\nwhere o.created_at > now() - interval 7 day',
  'WITH recent AS (SELECT * FROM orders WHERE created_at > NOW() - INTERVAL 1 DAY)\nSELECT * FROM recent;',
  'EXPLAIN SELECT * FROM `order items` WHERE `key` = 5;',
  'CREATE PROCEDURE p()\nBEGIN\n  IF 1 THEN SELECT 1; END IF;\n  SELECT 2;\nEND;',
];

function buildScript(statements: number): string {
  const parts: string[] = [];
  for (let i = 0; i < statements; i += 1) parts.push(corpus[i % corpus.length]!.replace('7', String(i)));
  let text = parts.join('\n');
  while (text.length < 1_000_000) text += `\nSELECT ${text.length};`;
  return text;
}

const script = buildScript(10_000);
const middle = Math.floor(script.length / 2);
const megabytes = script.length / 1_000_000;

// Each call gets a text it has not seen (a trailing comment line with a counter), as after a
// keystroke: the splitter keeps its last full scan, and a repeated text would measure that.
let edits = 0;
// join() builds a flat string, as the editor's doc.toString() does (a concatenation would not be).
const edited = () => [script, '\n-- ', String(edits++)].join('');

describe(`1 MB script (${megabytes.toFixed(2)} MB, 10,000 statements); MB/s = hz × ${megabytes.toFixed(2)}`, () => {
  bench('splitStatements (with soft starts)', () => {
    splitStatements(edited());
  });
  bench('splitStatements (hard only)', () => {
    splitStatements(edited(), false);
  });
  bench('statementAtCaret in the middle', () => {
    statementAtCaret(edited(), middle);
  });
  bench('statementToRun at the end', () => {
    statementToRun(edited(), null, script.length, 'current');
  });
  bench('statementToRun at the end, text already split by the run markers', () => {
    statementToRun(script, null, script.length, 'current');
  }, { setup: () => void splitStatements(script) });
});
