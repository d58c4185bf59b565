// The 1 MB script of 10,000 mixed statements both statement benchmarks time.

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

export function buildScript(statements: number): string {
  const parts: string[] = [];
  for (let i = 0; i < statements; i += 1) parts.push(corpus[i % corpus.length]!.replace('7', String(i)));
  let text = parts.join('\n');
  while (text.length < 1_000_000) text += `\nSELECT ${text.length};`;
  return text;
}

/** A fresh flat copy of the text each call (a trailing comment with a counter), as after a
 * keystroke: the splitter keeps its last full scan, and a repeated text would measure that.
 * join() builds a flat string, as the editor's doc.toString() does. */
export function editedCopies(text: string): () => string {
  let edits = 0;
  return () => [text, '\n-- ', String(edits++)].join('');
}
