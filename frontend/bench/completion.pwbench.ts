// Completion in Chromium against the real backend and MariaDB:
// - warm-up: from the first keystroke in a console to the worker's warm-up answers (fetching and starting
//   the worker chunk, the parser's first run);
// - Ctrl+Space at "r." inside a 3-join statement: request to result, p50/p95 (goal p95 ≤ 50 ms).
// Run as the other browser benches (see playwright.config.ts beside this file).

import type { Page } from '@playwright/test';
import type { ConnectionConfig } from '../src/bridge/records.ts';
import { newConnectionDraft } from '../src/shell/connections/connectionRecord.ts';
import { server, test } from '../e2e/backend.ts';
import { openApp } from '../e2e/pageApi.ts';
import { printFigures } from './figure.ts';

const REQUESTS = 60;

function connection(database: string): ConnectionConfig {
  return {
    ...newConnectionDraft('Completion bench'),
    id: '1700000000401',
    host: server('PELLORY_TEST_MYSQL_HOST'),
    port: server('PELLORY_TEST_MYSQL_PORT'),
    user: server('PELLORY_TEST_MYSQL_USER'),
    password: server('PELLORY_TEST_MYSQL_PASSWORD'),
    dbname: database,
  };
}

const percentile = (values: number[], p: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))]!;
};

const measures = (page: Page, name: string) =>
  page.evaluate((entry) => performance.getEntriesByName(entry).map((item) => item.duration), name);

const STATEMENT = [
  'WITH recent AS (',
  '  SELECT o.id, o.user_id, o.total FROM orders o WHERE o.total > 10',
  ')',
  'SELECT u.name, r.total, COUNT(i.id) AS items',
  'FROM users u',
  'JOIN recent r ON r.user_id = u.id',
  'LEFT JOIN order_items i ON i.order_id = r.id AND i.tenant_id = u.tenant_id',
  "WHERE u.email LIKE '%@example.com' AND r.",
  'GROUP BY u.name, r.total',
  'ORDER BY items DESC',
  'LIMIT 50;',
].join('\n');

test('completion timings', async ({ page, backend }) => {
  const database = `cmpbench_${Date.now().toString(36)}`;
  await page.setViewportSize({ width: 1440, height: 900 });
  await openApp(page, backend.url);
  await page.evaluate(
    async ({ config, database }) => {
      const api = window.__pellory.DBService;
      const session = { ...config, id: `setup_${Date.now()}` };
      await api.Connect(session);
      for (const sql of [
        `CREATE DATABASE \`${database}\``,
        `CREATE TABLE \`${database}\`.users (id INT PRIMARY KEY, tenant_id INT, name VARCHAR(100), email VARCHAR(200))`,
        `CREATE TABLE \`${database}\`.orders (id INT PRIMARY KEY, user_id INT, total DECIMAL(10,2), FOREIGN KEY (user_id) REFERENCES \`${database}\`.users (id))`,
        `CREATE TABLE \`${database}\`.order_items (id INT PRIMARY KEY, order_id INT, tenant_id INT, FOREIGN KEY (order_id) REFERENCES \`${database}\`.orders (id))`,
      ]) {
        const result = await api.ExecuteQuery(session.id, sql);
        if (result.error) throw new Error(result.error);
      }
      await api.Disconnect(session.id);
    },
    { config: connection(server('PELLORY_TEST_MYSQL_DATABASE')), database },
  );
  await page.evaluate((list) => window.__pellory.StorageService.SaveConnections(list), [connection(database)]);
  await openApp(page, backend.url);
  await page.getByTestId('connection-row').first().click();
  await page.getByTestId('database-row').filter({ hasText: new RegExp(`^${database}$`) }).click();
  await page.getByTestId('workspace').waitFor();
  await page.keyboard.press('Control+t');
  await page.locator('.cm-content').waitFor();

  // The parser starts and warms with the first keystroke.
  await page.locator('.cm-content').click();
  await page.keyboard.insertText(STATEMENT);
  await page.waitForFunction(() => performance.getEntriesByName('pellory:completion-warm-up').length > 0, undefined, { timeout: 60_000 });
  const [warmUp] = await measures(page, 'pellory:completion-warm-up');
  await page.keyboard.press('Control+Home');
  for (let line = 0; line < 7; line += 1) await page.keyboard.press('ArrowDown');
  await page.keyboard.press('End');
  for (let i = 0; i < REQUESTS + 1; i += 1) {
    await page.keyboard.press('Escape');
    await page.keyboard.press('Control+Space');
    await page.locator('.cm-tooltip-autocomplete').waitFor();
  }
  await page.waitForFunction((count) => performance.getEntriesByName('pellory:completion').length >= count, REQUESTS + 1);
  // The first request also fetches the column lists; the rest find them cached.
  const [first, ...warm] = await measures(page, 'pellory:completion');
  const fmt = (ms: number) => `${ms.toFixed(1)} ms`;
  printFigures(
    'completion (Chromium)',
    `worker warm-up ${fmt(warmUp!)}; first request (metadata fetched) ${fmt(first!)}; ` +
      `warm requests p50 ${fmt(percentile(warm, 50))}, p95 ${fmt(percentile(warm, 95))} (${warm.length} requests)`,
  );
});
