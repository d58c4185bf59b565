// The console in Chromium against the real backend and MariaDB:
// - keystroke to paint while typing in a 10,000-line script (p50/p95);
// - the run-marker recomputation on that script, as the browser runs it;
// - SELECT of 10,000 rows × 12 columns: Mod+Enter to the painted status line, beside the
//   bare ExecuteQuery call from the same page.

import type { Page } from '@playwright/test';
import type { ConnectionConfig } from '../src/bridge/records.ts';
import { newConnectionDraft } from '../src/shell/connections/connectionRecord.ts';
import { server, test } from '../e2e/backend.ts';
import { openApp } from '../e2e/pageApi.ts';
import { consoleScript } from './consoleScript.ts';
import { printFigures } from './figure.ts';

const KEYSTROKES = 150;
const RUNS = 7;

function connection(): ConnectionConfig {
  return {
    ...newConnectionDraft('Bench DB'),
    id: '1700000000201',
    host: server('PELLORY_TEST_MYSQL_HOST'),
    port: server('PELLORY_TEST_MYSQL_PORT'),
    user: server('PELLORY_TEST_MYSQL_USER'),
    password: server('PELLORY_TEST_MYSQL_PASSWORD'),
    dbname: server('PELLORY_TEST_MYSQL_DATABASE'),
  };
}

const percentile = (values: number[], p: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))]!;
};
const fmt = (ms: number) => `${ms.toFixed(1)} ms`;

const nextPaint = (page: Page) => page.evaluate(() => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));

/** Types KEYSTROKES characters, one per frame, and gives each one's time from keydown to the next paint. */
async function typeAndTime(page: Page): Promise<number[]> {
  await page.evaluate(() => {
    const samples: number[] = [];
    const listener = () => {
      const start = performance.now();
      requestAnimationFrame(() => setTimeout(() => samples.push(performance.now() - start), 0));
    };
    Object.assign(window, { __keySamples: samples, __keyListener: listener });
    document.addEventListener('keydown', listener, true);
  });
  for (let i = 0; i < KEYSTROKES; i += 1) {
    await page.keyboard.press(i % 10 === 9 ? 'Space' : 'x');
    await nextPaint(page);
  }
  return page.evaluate(() => {
    const state = window as unknown as { __keySamples: number[]; __keyListener: () => void };
    document.removeEventListener('keydown', state.__keyListener, true);
    return state.__keySamples;
  });
}

/** Pastes as the user does: a paste event carrying the text, handled by the editor. */
function paste(page: Page, text: string): Promise<number> {
  return page.evaluate(async (content) => {
    const start = performance.now();
    const data = new DataTransfer();
    data.setData('text/plain', content);
    document.querySelector('.cm-content')!.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    return performance.now() - start;
  }, text);
}

// Ten digits crossed four times: 10,000 rows without recursion limits.
const DIGITS = '(SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9)';
const WIDE_QUERY = [
  "SELECT n, n * 2 AS c2, n * 3 AS c3, CONCAT('row-', n) AS c4, n % 7 AS c5, n / 3 AS c6,",
  "  DATE_ADD('2024-01-01', INTERVAL n MINUTE) AS c7, REPEAT('x', n % 20) AS c8, n + 0.5 AS c9,",
  "  MD5(n) AS c10, n % 2 = 0 AS c11, LPAD(n, 8, '0') AS c12",
  `FROM (SELECT a.d + b.d * 10 + c.d * 100 + e.d * 1000 + 1 AS n FROM ${DIGITS} a, ${DIGITS} b, ${DIGITS} c, ${DIGITS} e) seq`,
].join('\n');

test('console timings', async ({ page, backend }) => {
  await page.setViewportSize({ width: 1440, height: 900 });
  await openApp(page, backend.url);
  await page.evaluate((list) => window.__pellory.StorageService.SaveConnections(list), [connection()]);
  await openApp(page, backend.url);
  const database = server('PELLORY_TEST_MYSQL_DATABASE');
  await page.getByTestId('connection-row').first().click();
  await page.getByTestId('database-row').filter({ hasText: new RegExp(`^${database}$`) }).click();
  await page.getByTestId('workspace').waitFor();
  await page.keyboard.press('Control+t');
  await page.locator('.cm-content').waitFor();

  // Typing into the middle of a 10,000-line script.
  await page.locator('.cm-content').click();
  await paste(page, consoleScript(10));
  const shortKeys = await typeAndTime(page);
  await page.keyboard.press('Control+a');
  const pasteMs = await paste(page, consoleScript(10_000));
  await page.keyboard.press('Control+Home');
  for (let i = 0; i < 5000; i += 500) await page.keyboard.press('PageDown');
  await page.keyboard.press('End');
  await page.waitForTimeout(400);
  const firstMarkers = await page.evaluate(() => {
    const entries = performance.getEntriesByName('pellory:run-markers').map((entry) => entry.duration);
    performance.clearMeasures('pellory:run-markers');
    return entries.at(-1) ?? NaN;
  });
  const keys = await typeAndTime(page);
  // Let the run markers catch up, then read how long each recomputation took.
  await page.waitForTimeout(400);
  const typedMarkers = await page.evaluate(() => performance.getEntriesByName('pellory:run-markers').map((entry) => entry.duration));

  // 10,000 rows × 12 columns through the console, and the same call bare.
  await page.evaluate(() => window.__pellory.settings.getState().setDefaultDisplayLimit(10_000));
  await page.keyboard.press('Control+t');
  await page.locator('.cm-content').click();
  await paste(page, WIDE_QUERY);
  const consoleRuns: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const armed = page.evaluate(
      () =>
        new Promise<number>((resolve, reject) => {
          let start = 0;
          document.addEventListener('keydown', () => (start = performance.now()), { capture: true, once: true });
          const observer = new MutationObserver(() => {
            const text = document.querySelector('.results-status-text')?.textContent ?? '';
            if (!start || !/^(Read|Error)/.test(text)) return;
            observer.disconnect();
            if (!text.startsWith('Read 10000 rows')) return reject(new Error(text));
            requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
          });
          observer.observe(document.body, { subtree: true, childList: true, characterData: true });
        }),
    );
    await page.locator('.cm-content').focus();
    await page.keyboard.press('Control+Enter');
    consoleRuns.push(await armed);
    // Start the next run from a view without this result.
    await page.getByTestId('results-tab').last().click({ button: 'right' });
    await page.getByTestId('result-tab-close-all').click();
  }
  const projectId = `${connection().id}_${database}`;
  const bare = await page.evaluate(
    async ({ projectId, sql, runs }) => {
      const times: number[] = [];
      for (let run = 0; run < runs; run += 1) {
        const start = performance.now();
        const result = await window.__pellory.DBService.ExecuteQuery(projectId, sql);
        times.push(performance.now() - start);
        if (result.rows.length !== 10_000 || result.columns.length !== 12) throw new Error(`unexpected shape ${result.rows.length}×${result.columns.length}`);
      }
      return times;
    },
    { projectId, sql: `${WIDE_QUERY}\nLIMIT 10000;`, runs: RUNS },
  );

  const report = [
    `paste of the 10,000-line script to paint: ${fmt(pasteMs)}`,
    `keystroke to paint, 10-line script (${shortKeys.length} keys): p50 ${fmt(percentile(shortKeys, 50))}, p95 ${fmt(percentile(shortKeys, 95))}`,
    `keystroke to paint, 10,000-line script (${keys.length} keys): p50 ${fmt(percentile(keys, 50))}, p95 ${fmt(percentile(keys, 95))}`,
    `run markers on the 10,000-line script: whole script ${fmt(firstMarkers)}, after typing p50 ${fmt(percentile(typedMarkers, 50))} (${typedMarkers.length} recomputations for ${KEYSTROKES} keys)`,
    `10,000 rows × 12 columns: Mod+Enter to painted status p50 ${fmt(percentile(consoleRuns, 50))} (min ${fmt(Math.min(...consoleRuns))}); bare ExecuteQuery p50 ${fmt(percentile(bare, 50))} (min ${fmt(Math.min(...bare))})`,
  ];
  printFigures('console (Chromium)', ...report);
});
