// The SQL console against the real backend and the throw-away MariaDB: what runs, what the
// server receives (its general log and process list), stop, and the result tabs.

import { mkdirSync } from 'node:fs';
import type { Page } from '@playwright/test';
import { expect, test } from './backend.ts';
import { loggedStatements, openConsole, replaceEditorText, runSql, testConnection, testDatabase, uniqueName } from './workspaceSupport.ts';

const SHOTS = '/tmp/console-shots';
const connection = () => testConnection('Console DB', '1700000000101', { dbname: testDatabase() });

const status = (page: Page) => page.locator('.results-status-text');
const resultTabs = (page: Page) => page.getByTestId('results-tab').locator('.results-tab-name');
const grid = (page: Page) => page.getByTestId('data-grid');
const line = (page: Page, index: number) => page.locator('.cm-line').nth(index);

test.describe('console', () => {
  test.beforeEach(async ({ page }) => {
    await page.setViewportSize({ width: 1440, height: 900 });
  });

  test('runs the statement under the caret, a selection and everything, with the limit added on the server', async ({ page, backend }) => {
    const tag = uniqueName('caret');
    await openConsole(page, backend.url, connection());
    await replaceEditorText(page, `SELECT '${tag}_one' AS a;\nSELECT '${tag}_two' AS b;\nSELECT '${tag}_three' AS c;`);

    await line(page, 1).click();
    await page.keyboard.press('Control+Enter');
    await expect(status(page)).toHaveText(/^Read 1 rows in \d+ms$/);
    await expect(grid(page)).toContainText(`${tag}_two`);
    await expect(resultTabs(page)).toHaveText([/^SELECT '/]);
    expect(await loggedStatements(page, tag)).toStrictEqual([`SELECT '${tag}_two' AS b\nLIMIT 200`]);

    // A selection wins over the caret.
    await line(page, 2).click();
    await page.keyboard.press('End');
    await page.keyboard.press('Shift+Home');
    await page.keyboard.press('Control+Enter');
    await expect(resultTabs(page)).toHaveCount(2);
    await expect(grid(page)).toContainText(`${tag}_three`);

    // Everything selected: three statements in order, each into a tab of its own.
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Control+Enter');
    await expect(resultTabs(page)).toHaveCount(5);
    await expect(status(page)).toHaveText(/^Read 1 rows in \d+ms$/);
    await expect(grid(page)).toContainText(`${tag}_three`);
    expect((await loggedStatements(page, tag)).slice(2)).toStrictEqual(['one', 'two', 'three'].map((word, i) => `SELECT '${tag}_${word}' AS ${'abc'[i]}\nLIMIT 200`));

    mkdirSync(SHOTS, { recursive: true });
    await page.screenshot({ path: `${SHOTS}/console-light.png` });
    await page.evaluate(() => window.__pellory.settings.getState().setThemeMode('dark'));
    await page.screenshot({ path: `${SHOTS}/console-dark.png` });
  });

  test('a SELECT without LIMIT is sent with the page size; a full page says more may exist', async ({ page, backend }) => {
    const table = uniqueName('limited');
    await openConsole(page, backend.url, connection());
    await runSql(page, [`CREATE TABLE \`${table}\` (id INT)`, `INSERT INTO \`${table}\` VALUES (1), (2), (3)`]);
    await page.evaluate(() => window.__pellory.settings.getState().setDefaultDisplayLimit(2));
    await replaceEditorText(page, `select id from ${table} -- two at most`);
    await page.keyboard.press('Control+Enter');
    await expect(status(page)).toHaveText(/^Read 2 rows in \d+ms \(more data may be available\)$/);
    const logged = await loggedStatements(page, table);
    expect(logged).toContain(`select id from ${table}\nLIMIT 2`);
    // The column lookup of the table read follows the successful read.
    expect(logged.at(-1)).toBe(`SHOW FULL COLUMNS FROM \`${testDatabase()}\`.\`${table}\``);
  });

  test('an error in the second of three statements stops the run there', async ({ page, backend }) => {
    const table = uniqueName('errors');
    const missing = uniqueName('missing');
    await openConsole(page, backend.url, connection());
    await runSql(page, [`CREATE TABLE \`${table}\` (id INT)`]);
    await replaceEditorText(page, `INSERT INTO ${table} VALUES (1);\nINSERT INTO ${missing} VALUES (2);\nINSERT INTO ${table} VALUES (3);`);
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Control+Enter');
    await expect(status(page)).toHaveText(new RegExp(`^Statement 2 of 3 \\(line 2\\): Table '.*${missing}' doesn't exist$`));
    await expect(grid(page)).toHaveCount(0);
    await expect(page.getByTestId('results-error')).toContainText(missing);
    const [rows] = await runSql(page, [`SELECT id FROM \`${table}\``]);
    expect(rows).toStrictEqual([[1]]);
    expect(await loggedStatements(page, `INSERT INTO ${table} VALUES (3)`)).toStrictEqual([]);
  });

  test('Stop ends the statement on the server and says so', async ({ page, backend }) => {
    const tag = uniqueName('sleepy');
    await openConsole(page, backend.url, connection());
    await replaceEditorText(page, `SELECT SLEEP(30) AS ${tag}`);
    await page.getByTestId('toolbar-run').click();
    const running = `SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE '%SLEEP(30) AS ${tag}%' AND INFO NOT LIKE '%PROCESSLIST%'`;
    await expect.poll(async () => (await runSql(page, [running]))[0]?.[0]?.[0]).toBe(1);
    await expect(status(page)).toHaveText('Executing 1/1...');
    await page.getByRole('button', { name: 'Stop', exact: true }).click();
    await expect(status(page)).toHaveText('Stopped by user');
    await expect.poll(async () => (await runSql(page, [running]))[0]?.[0]?.[0]).toBe(0);
    await expect(page.getByTestId('toolbar-run')).toBeEnabled();
  });

  test('the eleventh run drops the oldest result tab; run markers run their statement', async ({ page, backend }) => {
    const tag = uniqueName('marker');
    await openConsole(page, backend.url, connection());
    await replaceEditorText(page, `SELECT 'x_${tag}' AS first_col\nSELECT 'y_${tag}' AS second_col`);
    await line(page, 0).click();
    for (let run = 1; run <= 10; run += 1) {
      await page.keyboard.press('Control+Enter');
      await expect(resultTabs(page)).toHaveCount(run);
      await expect(status(page)).toHaveText(/^Read 1 rows/);
    }
    // The second line's marker runs the second statement: the eleventh run.
    await page.locator('.cm-run-statement-gutter .cm-run-statement-marker').nth(1).click();
    await expect(resultTabs(page)).toHaveCount(10);
    await expect(page.locator('.results-tab.active .results-tab-name')).toHaveText(/^SELECT 'y_/);
    await expect(grid(page)).toContainText(`y_${tag}`);
    await expect(page.locator('.cm-content')).toBeFocused();
    expect(await loggedStatements(page, `y_${tag}`)).toStrictEqual([`SELECT 'y_${tag}' AS second_col\nLIMIT 200`]);
  });

  test('text typed through an input method reaches the tab only when the composition ends', async ({ page, backend }) => {
    await openConsole(page, backend.url, connection());
    const dirtyMark = page.getByTestId('workspace-tab-close');
    await expect(dirtyMark).not.toHaveClass(/is-dirty/);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Input.imeSetComposition', { text: 'ni', selectionStart: 2, selectionEnd: 2 });
    await expect(page.locator('.cm-content')).toContainText('ni');
    // Let the editor read the composed text, then see that the tab has not taken it.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    await expect(dirtyMark).not.toHaveClass(/is-dirty/);
    await cdp.send('Input.insertText', { text: '你' });
    await expect(page.locator('.cm-content')).toHaveText('你');
    await expect(dirtyMark).toHaveClass(/is-dirty/);
  });
});
