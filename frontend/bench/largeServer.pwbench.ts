// A large server in Chromium against the real backend: one database with 20,000 tables and
// 3,000 small databases (made by bench/large_server.sh in the throwaway MariaDB). Each figure is
// one action a person does there; "longest task" is the longest main-thread task the page's
// long-task observer saw during the action (tasks under 50 ms are not reported by Chromium).
// Run as the other browser benches (see playwright.config.ts beside this file).

import { execFileSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';
import type { ConnectionConfig } from '../src/bridge/records.ts';
import { newConnectionDraft } from '../src/shell/connections/connectionRecord.ts';
import { server, test } from '../e2e/backend.ts';
import { openApp } from '../e2e/pageApi.ts';
import { printFigures } from './figure.ts';

const DATABASE = 'large_tables';
const WHEEL_STEPS = 30;
const COMPLETIONS = 5;
const generator = join(dirname(fileURLToPath(import.meta.url)), '../../bench/large_server.sh');

function connection(): ConnectionConfig {
  return {
    ...newConnectionDraft('Large server'),
    id: '1700000000501',
    host: server('PELLORY_TEST_MYSQL_HOST'),
    port: server('PELLORY_TEST_MYSQL_PORT'),
    user: server('PELLORY_TEST_MYSQL_USER'),
    password: server('PELLORY_TEST_MYSQL_PASSWORD'),
    dbname: DATABASE,
  };
}

const fmt = (ms: number) => `${ms.toFixed(0)} ms`;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

/** Starts collecting long tasks afresh. */
const resetLongTasks = (page: Page) =>
  page.evaluate(() => {
    const global = window as unknown as { __longTasks: number[]; __longTaskObserver?: PerformanceObserver };
    global.__longTasks = [];
    if (!global.__longTaskObserver) {
      global.__longTaskObserver = new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) global.__longTasks.push(entry.duration);
      });
      global.__longTaskObserver.observe({ type: 'longtask' });
    }
  });

/** Waits two frames so that tasks started by the last input are over, then gives the longest. */
const longestTask = async (page: Page) => {
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const tasks = await page.evaluate(() => (window as unknown as { __longTasks: number[] }).__longTasks);
  return tasks.length === 0 ? 'none over 50 ms' : `longest task ${fmt(Math.max(...tasks))} (${tasks.length} over 50 ms)`;
};

/** Clicks `target` in the page and gives the time until `ready` matches, read at the frame it showed. */
const clickUntil = (page: Page, target: string, ready: string) =>
  page.evaluate(
    ({ target, ready }) =>
      new Promise<number>((resolve, reject) => {
        const element = document.querySelector<HTMLElement>(target);
        if (!element) return reject(new Error(`nothing matches ${target}`));
        const started = performance.now();
        element.click();
        const check = () => {
          if (document.querySelector(ready)) resolve(performance.now() - started);
          else if (performance.now() - started > 60_000) reject(new Error(`${ready} never showed`));
          else requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      }),
    { target, ready },
  );

/** Types `text` key by key, waiting a frame after each as a person's keystrokes arrive. */
const typeKeys = async (page: Page, text: string) => {
  for (const key of text) {
    await page.keyboard.type(key);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));
  }
};

test('large server', async ({ page, backend }) => {
  test.setTimeout(900_000);
  const made = Date.now();
  execFileSync('bash', [generator, DATABASE], { stdio: ['ignore', 'inherit', 'inherit'] });
  const madeIn = Date.now() - made;

  await page.setViewportSize({ width: 1440, height: 900 });
  await openApp(page, backend.url);
  await page.evaluate((list) => window.__pellory.StorageService.SaveConnections(list), [connection()]);
  await openApp(page, backend.url);
  const figures: string[] = [`server made in ${(madeIn / 1000).toFixed(1)} s (20,000 tables, 3,000 databases)`];

  const expand = await clickUntil(page, '[data-testid="connection-row"]', '[data-testid="database-row"]');
  figures.push(`expand the connection (3,000 databases): ${fmt(expand)} to the first database row`);

  const treeSearch = page.getByTestId('connections-search');
  await treeSearch.click();
  await resetLongTasks(page);
  await typeKeys(page, 'db_29');
  await page.locator('[data-database-row="db_2999"]').waitFor();
  figures.push(`type "db_29" in the connection tree: ${await longestTask(page)}`);
  // Among 3,000 rows the database sorts last, out of view: the filter brings it up.
  await treeSearch.fill(DATABASE);
  await page.locator(`[data-database-row="${DATABASE}"]`).waitFor();

  const open = await clickUntil(page, `[data-database-row="${DATABASE}"]`, '[data-testid="sidebar-table"]');
  figures.push(`open the workspace: ${fmt(open)} to the table list shown`);
  figures.push(`table rows in the page: ${await page.getByTestId('sidebar-table').count()}`);

  await page.getByTestId('sidebar-table-list').hover();
  await resetLongTasks(page);
  for (let step = 0; step < WHEEL_STEPS; step += 1) {
    await page.mouse.wheel(0, 120);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));
  }
  figures.push(`${WHEEL_STEPS} wheel steps over the table list: ${await longestTask(page)}`);

  await page.getByTestId('sidebar-search').click();
  await resetLongTasks(page);
  await typeKeys(page, '19999');
  await page.locator('[data-testid="sidebar-table"][data-table="t_19999"]').waitFor();
  figures.push(`type "19999" in the sidebar search: ${await longestTask(page)}`);
  await page.getByTestId('sidebar-search').fill('');

  await page.keyboard.press('Control+t');
  await page.locator('.cm-content').click();
  await page.keyboard.insertText('SELECT * FROM t_1234');
  for (let i = 0; i < COMPLETIONS; i += 1) {
    await page.keyboard.press('Escape');
    await page.keyboard.press('Control+Space');
    await page.locator('.cm-tooltip-autocomplete').waitFor();
  }
  await page.waitForFunction((count) => performance.getEntriesByName('pellory:completion').length >= count, COMPLETIONS);
  const [first, ...warm] = await page.evaluate(() => performance.getEntriesByName('pellory:completion').map((entry) => entry.duration));
  figures.push(`table completion after "FROM t_1234": first ${fmt(first!)}, then median ${fmt(median(warm))}`);

  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  const heap = await cdp.send('Runtime.getHeapUsage');
  figures.push(`page JS heap after GC: ${(heap.usedSize / 1024 / 1024).toFixed(1)} MiB`);

  printFigures('large server (Chromium)', ...figures);
});
