// Paint time per frame while scrolling a 10,000 × 12 and a 10,000 × 50 result, canvas and table
// rendering.
// Prints p50 / p95 / max in milliseconds; asserts nothing about speed.

import { test } from '@playwright/test';
import { newConnectionDraft } from '../../src/shell/connections/connectionRecord.ts';
import { server, startBackend, requireEnv } from '../../e2e/backend.ts';
import { openApp } from '../../e2e/pageApi.ts';
import { COLUMNS } from './columns.ts';
import { printFigures } from '../figure.ts';

// The twelve again under numbered names, to fifty columns.
const WIDE = Array.from({ length: 50 }, (_, index) => COLUMNS[index % COLUMNS.length]!.replace(/ AS (\w+)$/, ` AS $1_${index}`));

for (const [scale, columns] of [[1, COLUMNS], [2, COLUMNS], [1, WIDE]] as const) test.describe(`device pixel ratio ${scale}, ${columns.length} columns`, () => {
test.use({ deviceScaleFactor: scale });
test(`grid paint per scroll frame at ${scale}x, ${columns.length} columns`, async ({ page }) => {
  const backend = await startBackend(requireEnv('PELLORY_TEST_HOST_BIN'));
  try {
    await openApp(page, backend.url);
    await page.goto(`${backend.origin}/bench/grid/harness.html`);
    await page.locator('body[data-harness-ready="true"]').waitFor({ state: 'attached' });
    const config = {
      ...newConnectionDraft('bench'),
      id: `bench_${Date.now()}`,
      host: server('PELLORY_TEST_MYSQL_HOST'),
      port: server('PELLORY_TEST_MYSQL_PORT'),
      user: server('PELLORY_TEST_MYSQL_USER'),
      password: server('PELLORY_TEST_MYSQL_PASSWORD'),
      dbname: server('PELLORY_TEST_MYSQL_DATABASE'),
    };
    await page.evaluate((c) => (window as unknown as { __gridHarness: { connect(c: unknown): Promise<void> } }).__gridHarness.connect(c), config);
    const sql = `SELECT ${columns.join(', ')} FROM seq_1_to_10000`;
    const report = await page.evaluate(
      ({ sql }) => (window as unknown as { __gridHarness: { bench(sql: string, frames: number): Promise<unknown> } }).__gridHarness.bench(sql, 600),
      { sql },
    );
    printFigures('grid paint', `ms per frame, viewport 1280x720, dpr ${await page.evaluate(() => devicePixelRatio)}, ${columns.length} columns: ${JSON.stringify(report)}`);
  } finally {
    await backend.stop();
  }
});
});
