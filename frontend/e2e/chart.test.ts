// The chart dialog over a console result from the real backend and MariaDB: the bars of a
// grouped count stand in the ratios of the counts the server gives, the pie's labels carry
// its shares, and the panel's search redraws the chart from the rows it keeps.

import type { Page } from '@playwright/test';
import { expect, test } from './backend.ts';
import { openApp } from './pageApi.ts';
import { openProject } from './tableTabSupport.ts';
import { replaceEditorText, runSql, shootLightAndDark, uniqueName } from './workspaceSupport.ts';

const SHOTS = '/tmp/aichart-shots';
const dialog = (page: Page) => page.getByTestId('chart-dialog');

async function runInConsole(page: Page, sql: string) {
  await replaceEditorText(page, sql);
  await page.keyboard.press('Control+Enter');
  await expect(page.locator('.results-status-text')).toHaveText(/^Read \d+ rows/);
}

const shoot = (page: Page, name: string) => shootLightAndDark(page, SHOTS, name);

test('draws a grouped count from a console result as bars and a pie', async ({ page, backend }) => {
  await page.setViewportSize({ width: 1440, height: 900 });
  const table = uniqueName('tv', 'chart');
  await openApp(page, backend.url);
  const categories = ['alpha', 'beta', 'gamma', 'delta'];
  const values = categories.flatMap((name, index) => Array.from({ length: ((index * 5) % 7) + 1 }, () => `('${name}')`));
  await runSql(page, [`CREATE TABLE \`${table}\` (id INT AUTO_INCREMENT PRIMARY KEY, category VARCHAR(20))`, `INSERT INTO \`${table}\` (category) VALUES ${values.join(', ')}`]);
  const query = `SELECT category, COUNT(*) AS n FROM \`${table}\` GROUP BY category ORDER BY category`;
  const [serverRows = []] = await runSql(page, [query]);
  const counts = serverRows.map((row) => ({ name: String(row[0]), n: Number(row[1]) }));

  await openProject(page, backend.url);
  await page.keyboard.press('Control+t');
  await expect(page.locator('.cm-content')).toBeFocused();
  await runInConsole(page, query);

  await page.getByTestId('results-chart').click();
  await expect(dialog(page)).toBeVisible();
  await expect(dialog(page).locator('.chart-chip')).toHaveText([`${counts.length} rows`, '2 columns', '1 numeric columns']);
  await expect(page.getByTestId('chart-x')).toHaveText('category');
  await expect(page.getByTestId('chart-y')).toHaveText('1 columns selected');
  await expect(page.getByTestId('chart-status')).toHaveText('Ready');

  await page.getByTestId('chart-type-bar').click();
  await page.getByTestId('chart-generate').click();
  await expect(page.getByTestId('chart-status')).toHaveText(/^Last refresh \d\d:\d\d:\d\d/);
  const bars = dialog(page).locator('.recharts-bar-rectangle path');
  await expect(bars).toHaveCount(counts.length);
  const ticks = dialog(page).locator('.recharts-xAxis-tick-labels .recharts-cartesian-axis-tick-value');
  await expect(ticks).toHaveText(counts.map((entry) => entry.name));
  const heights = await bars.evaluateAll((paths) => paths.map((path) => (path as SVGGraphicsElement).getBBox().height));
  const tallest = Math.max(...heights);
  const most = Math.max(...counts.map((entry) => entry.n));
  heights.forEach((height, index) => expect(height / tallest).toBeCloseTo((counts[index]?.n ?? 0) / most, 2));
  await shoot(page, 'chart-bar');

  // The pie labels each slice with its share of the total.
  await page.getByTestId('chart-type-pie').click();
  await expect(page.getByTestId('chart-status')).toHaveText('Ready');
  await page.getByTestId('chart-generate').click();
  const labels = dialog(page).locator('.chart-pie-label text');
  const labelled = (entries: typeof counts) => {
    const total = entries.reduce((sum, entry) => sum + entry.n, 0);
    return entries.map((entry) => `${entry.name} ${((entry.n / total) * 100).toFixed(1)}% (${entry.n}/${total})`);
  };
  await expect(labels).toHaveText(labelled(counts));
  await shoot(page, 'chart-pie');

  // Hiding a slice shares the pie among the others.
  const first = counts[0]?.name ?? '';
  await dialog(page).getByTitle(`Hide ${first}`).click();
  await expect(labels).toHaveText(labelled(counts.slice(1)));
  await dialog(page).getByTitle(`Show ${first}`).click();
  await expect(labels).toHaveText(labelled(counts));

  // Searching in the panel keeps the chart open and redraws it from the rows left.
  await page.getByTestId('results-search').fill('gamma');
  await expect(labels).toHaveText(labelled(counts.filter((entry) => entry.name === 'gamma')));
  await page.getByTestId('results-search').fill('');
  await expect(labels).toHaveText(labelled(counts));

  // Refresh re-runs the query and keeps the pie with its axes.
  await runSql(page, [`INSERT INTO \`${table}\` (category) VALUES ('omega'), ('omega')`]);
  const [refreshed = []] = await runSql(page, [query]);
  await dialog(page).getByRole('button', { name: 'Refresh' }).click();
  await expect(labels).toHaveText(labelled(refreshed.map((row) => ({ name: String(row[0]), n: Number(row[1]) }))));
  await expect(page.getByTestId('chart-x')).toHaveText('category');

  // The Chart button closes the dialog again.
  await page.getByTestId('results-chart').click();
  await expect(dialog(page)).toHaveCount(0);
});

test('a result of 50 rows opens the chart; 51 rows is refused', async ({ page, backend }) => {
  await page.setViewportSize({ width: 1440, height: 900 });
  await openProject(page, backend.url);
  await page.keyboard.press('Control+t');
  await expect(page.locator('.cm-content')).toBeFocused();
  for (const [rows, opens] of [
    [51, false],
    [50, true],
  ] as const) {
    await runInConsole(page, `SELECT seq AS k, seq * 2 AS v FROM seq_1_to_${rows}`);
    await page.getByTestId('results-chart').click();
    if (opens) {
      await expect(dialog(page).locator('.chart-chip').first()).toHaveText(`${rows} rows`);
    } else {
      const alertBox = page.getByTestId('queued-dialog');
      await expect(alertBox.getByRole('heading')).toHaveText('Too many rows');
      await expect(alertBox.locator('.queued-dialog-subtitle')).toHaveText('Add LIMIT or WHERE');
      await expect(alertBox.getByText('More than 50 rows. Add LIMIT or WHERE before generating a chart.')).toBeVisible();
      await expect(dialog(page)).toHaveCount(0);
      await page.keyboard.press('Escape');
    }
  }
});

test('a pie of 25 slices keeps its plot: the legend scrolls in its band, labels stay inside', async ({ page, backend }) => {
  await page.setViewportSize({ width: 1280, height: 720 });
  await openApp(page, backend.url);
  await openProject(page, backend.url);
  await page.keyboard.press('Control+t');
  await expect(page.locator('.cm-content')).toBeFocused();
  await runInConsole(page, 'SELECT CONCAT(\'category \', seq) AS name, seq AS n FROM seq_1_to_25');
  await page.getByTestId('results-chart').click();
  await page.getByTestId('chart-type-pie').click();
  await page.getByTestId('chart-generate').click();
  await expect(dialog(page).locator('.recharts-pie-sector')).toHaveCount(25);

  const plot = await dialog(page).locator('.chart-plot').boundingBox();
  expect(plot!.height).toBeGreaterThan(250);
  const legend = page.getByTestId('chart-pie-legend');
  await expect(legend.locator('.chart-legend-item')).toHaveCount(25);
  expect(await legend.evaluate((el) => el.scrollHeight > el.clientHeight && getComputedStyle(el).overflowY === 'auto')).toBe(true);
  const labels = dialog(page).locator('.chart-pie-label text');
  expect(await labels.count()).toBeGreaterThan(0);
  for (const box of await labels.evaluateAll((texts) => texts.map((text) => text.getBoundingClientRect().toJSON() as DOMRect))) {
    expect(box.top).toBeGreaterThanOrEqual(plot!.y - 1);
    expect(box.bottom).toBeLessThanOrEqual(plot!.y + plot!.height + 1);
  }
  await shoot(page, 'chart-pie-25');
});
