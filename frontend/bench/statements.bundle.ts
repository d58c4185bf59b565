// The statement utilities as the product ships them (bundled and minified), timed in plain Node:
// vitest's bench runs the development transform in a worker and reads two to three times slower.
//   npx rolldown bench/statements.bundle.ts --file /tmp/statements-bench.mjs --format esm --minify
//   node /tmp/statements-bench.mjs
// Prints p50 / p95 per call on a 1 MB script of 10,000 statements; asserts nothing.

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
const parts: string[] = [];
for (let i = 0; i < 10000; i++) parts.push(corpus[i % corpus.length]!);
const script = parts.join('\n');
let n = 0;
const edited = () => [script, '\n-- ', String(n++)].join('');
function time(name: string, f: (text: string) => void) {
  for (let i = 0; i < 5; i++) f(edited());
  const runs: number[] = [];
  for (let i = 0; i < 30; i++) { const text = edited(); const t0 = performance.now(); f(text); runs.push(performance.now() - t0); }
  runs.sort((a, b) => a - b);
  console.log(`${name}: p50 ${runs[15]!.toFixed(1)} ms, p95 ${runs[28]!.toFixed(1)} ms (${(script.length / 1e6 / (runs[15]! / 1000)).toFixed(0)} MB/s at p50)`);
}
time('splitStatements (soft starts)', (t) => splitStatements(t));
time('splitStatements (hard only)', (t) => splitStatements(t, false));
time('statementAtCaret, middle', (t) => statementAtCaret(t, Math.floor(t.length / 2)));
time('statementToRun, end', (t) => statementToRun(t, null, script.length, 'current'));
