// Completion latency. The cold figure is the worker's first answer (loading the parser and its
// first parse); the warm ones are what each keystroke costs afterwards. Goal: warm p95 ≤ 50 ms.
//   cd frontend && npx vitest bench --run bench/completion.bench.ts
// The worker chunk itself weighs about 2.05 MB (370 kB gzipped), almost all of it the generated
// MySQL parser: `npx vite build` prints it as assets/analysisWorker-*.js.

import { bench, describe } from 'vitest';
import { initI18n } from '../src/i18n/index.ts';
import { shopCompletion } from '../src/console/completion/testing/fixture.ts';
import { printFigures } from './figure.ts';

const earlier = Array.from({ length: 40 }, (_, i) => `SELECT id, name FROM users WHERE id = ${i};`).join('\n');
const statement = `WITH recent AS (
  SELECT o.id, o.user_id, o.total, o.status
  FROM orders o
  WHERE o.total > 10
)
SELECT u.name, r.total, COUNT(i.id) AS items
FROM users u
JOIN recent r ON r.user_id = u.id
LEFT JOIN order_items i ON i.order_id = r.id AND i.tenant_id = u.tenant_id
WHERE u.email LIKE '%@example.com' AND r.|
GROUP BY u.name, r.total
ORDER BY items DESC
LIMIT 50;`;
const marked = `${earlier}\n${statement}\nSELECT 1;`;

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))]!;
}

await initI18n('en');
const coldStart = performance.now();
const { analyzeCompletion } = await import('../src/console/completion/analysis/analyze.ts');
const caret = marked.indexOf('|');
const text = marked.replace('|', '');
analyzeCompletion(text, caret);
const coldMs = performance.now() - coldStart;

// Wall time suffers when other processes share the cores; CPU time is what one request costs.
const cpuMs = () => {
  const usage = process.cpuUsage();
  return (usage.user + usage.system) / 1000;
};
const shop = shopCompletion();
await shop.complete(marked);
const wall: number[] = [];
const cpu: number[] = [];
for (let i = 0; i < 200; i += 1) {
  const start = performance.now();
  const startCpu = cpuMs();
  await shop.complete(marked);
  cpu.push(cpuMs() - startCpu);
  wall.push(performance.now() - start);
}
wall.sort((a, b) => a - b);
cpu.sort((a, b) => a - b);
const line = (label: string, list: number[]) => `${label} p50 ${percentile(list, 50).toFixed(1)} ms, p95 ${percentile(list, 95).toFixed(1)} ms`;
printFigures('completion (Node)', `cold first analysis ${coldMs.toFixed(0)} ms; warm request ${line('wall', wall)}; ${line('cpu', cpu)} (${text.length} chars)`);

describe('completion at "r." inside a 3-join statement after 40 other statements', () => {
  bench('analysis only', () => {
    analyzeCompletion(text, caret);
  });
  bench('analysis, cached metadata and ranking', async () => {
    await shop.complete(marked);
  });
});
