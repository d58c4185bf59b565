// A console script of a given number of lines: queries over several lines, one-liners without
// semicolons, comments, as people write them.

const SHAPES = [
  ['SELECT o.id, o.total, u.name', '  FROM orders o', '  JOIN users u ON u.id = o.user_id', " WHERE o.note <> 'a; b'", ' ORDER BY o.id DESC;'],
  ['-- monthly totals', "SELECT DATE_FORMAT(created_at, '%Y-%m') AS month, SUM(total) FROM orders GROUP BY 1;"],
  ['UPDATE orders SET total = total * 1.1 WHERE id IN (1, 2, 3);'],
  ['SELECT 1', 'SELECT 2'],
  ['', 'INSERT INTO logs (message) VALUES ("ran; fine");'],
];

export function consoleScript(lines: number): string {
  const out: string[] = [];
  for (let i = 0; out.length < lines; i += 1) out.push(...SHAPES[i % SHAPES.length]!);
  return out.slice(0, lines).join('\n');
}
