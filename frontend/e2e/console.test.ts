// The SQL console against the real backend and the throw-away MariaDB: what runs, what the
// server receives (its general log and process list), stop, and the result tabs.

import { mkdirSync } from 'node:fs';
import type { Page } from '@playwright/test';
import type { ConnectionConfig } from '../src/bridge/records.ts';
import { newConnectionDraft } from '../src/shell/connections/connectionRecord.ts';
import { expect, server, test } from './backend.ts';
import { openApp } from './pageApi.ts';

const SHOTS = '/tmp/console-shots';
const CONNECTION_NAME = 'Console DB';

function savedConnection(): ConnectionConfig {
  return {
    ...newConnectionDraft(CONNECTION_NAME),
    id: '1700000000101',
    host: server('PELLORY_TEST_MYSQL_HOST'),
    port: server('PELLORY_TEST_MYSQL_PORT'),
    user: server('PELLORY_TEST_MYSQL_USER'),
    password: server('PELLORY_TEST_MYSQL_PASSWORD'),
    dbname: server('PELLORY_TEST_MYSQL_DATABASE'),
  };
}

const unique = (label: string) => `${label}_${Date.now().toString(36)}${Math.floor(Math.random() * 1e6)}`;

/** Runs statements on the server through a session of its own; gives each statement's rows. */
async function serverSql(page: Page, statements: string[]): Promise<unknown[][][]> {
  const answer = await page.evaluate(
    async ({ config, statements }) => {
      const api = window.__pellory.DBService;
      const session = { ...config, id: `probe_${Date.now()}_${Math.random()}` };
      await api.Connect(session);
      const rows: unknown[][][] = [];
      const errors: string[] = [];
      for (const sql of statements) {
        const result = await api.ExecuteQuery(session.id, sql);
        if (result.error) errors.push(result.error);
        rows.push(result.rows);
      }
      await api.Disconnect(session.id);
      return { rows, errors };
    },
    { config: savedConnection(), statements },
  );
  expect(answer.errors).toStrictEqual([]);
  return answer.rows;
}

/** Statements the server logged that contain the marker, oldest first (the backend sends them
 * without their final semicolon). */
async function loggedWith(page: Page, marker: string): Promise<string[]> {
  const [rows] = await serverSql(page, [
    `SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log WHERE command_type = 'Query' AND argument LIKE '%${marker}%' AND argument NOT LIKE '%general_log%' ORDER BY event_time, thread_id`,
  ]);
  return (rows ?? []).map((row) => String(row[0]));
}

async function openConsole(page: Page, backendUrl: string) {
  await openApp(page, backendUrl);
  await serverSql(page, ["SET GLOBAL log_output = 'TABLE'", 'SET GLOBAL general_log = 1']);
  await page.evaluate((connections) => window.__pellory.StorageService.SaveConnections(connections), [savedConnection()]);
  await openApp(page, backendUrl);
  // The grid draws on a canvas; its table rendering lets the test read the cells.
  await page.evaluate(() => window.__pellory.settings.getState().setGridRenderMode('dom'));
  const database = server('PELLORY_TEST_MYSQL_DATABASE');
  await page.getByTestId('connection-row').filter({ hasText: CONNECTION_NAME }).first().click();
  await page.getByTestId('database-row').filter({ hasText: new RegExp(`^${database}$`) }).click();
  await expect(page.getByTestId('workspace')).toBeVisible();
  // Mod+T opens a console; its editor has the focus.
  await page.keyboard.press('Control+t');
  await expect(page.locator('.cm-content')).toBeFocused();
}

async function typeSql(page: Page, text: string) {
  await page.locator('.cm-content').click();
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Delete');
  await page.keyboard.insertText(text);
}

const status = (page: Page) => page.locator('.results-status-text');
const resultTabs = (page: Page) => page.getByTestId('results-tab').locator('.results-tab-name');
const grid = (page: Page) => page.getByTestId('data-grid');
const line = (page: Page, index: number) => page.locator('.cm-line').nth(index);

test.describe('console', () => {
  test.beforeEach(async ({ page }) => {
    await page.setViewportSize({ width: 1440, height: 900 });
  });

  test('runs the statement under the caret, a selection and everything, with the limit added on the server', async ({ page, backend }) => {
    const tag = unique('caret');
    await openConsole(page, backend.url);
    await typeSql(page, `SELECT '${tag}_one' AS a;\nSELECT '${tag}_two' AS b;\nSELECT '${tag}_three' AS c;`);

    await line(page, 1).click();
    await page.keyboard.press('Control+Enter');
    await expect(status(page)).toHaveText(/^Read 1 rows in \d+ms$/);
    await expect(grid(page)).toContainText(`${tag}_two`);
    await expect(resultTabs(page)).toHaveText(['Result 1']);
    expect(await loggedWith(page, tag)).toStrictEqual([`SELECT '${tag}_two' AS b\nLIMIT 200`]);

    // A selection wins over the caret.
    await line(page, 2).click();
    await page.keyboard.press('End');
    await page.keyboard.press('Shift+Home');
    await page.keyboard.press('Control+Enter');
    await expect(resultTabs(page)).toHaveText(['Result 1', 'Result 2']);
    await expect(grid(page)).toContainText(`${tag}_three`);

    // Everything selected: three statements in order into a third tab.
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Control+Enter');
    await expect(status(page)).toHaveText(/^Executed 3 statements in \d+ms\. Last result: Read 1 rows in \d+ms$/);
    await expect(resultTabs(page)).toHaveText(['Result 1', 'Result 2', 'Result 3']);
    expect((await loggedWith(page, tag)).slice(2)).toStrictEqual(['one', 'two', 'three'].map((word, i) => `SELECT '${tag}_${word}' AS ${'abc'[i]}\nLIMIT 200`));

    mkdirSync(SHOTS, { recursive: true });
    await page.screenshot({ path: `${SHOTS}/console-light.png` });
    await page.evaluate(() => window.__pellory.settings.getState().setThemeMode('dark'));
    await page.screenshot({ path: `${SHOTS}/console-dark.png` });
  });

  test('a SELECT without LIMIT is sent with the page size; a full page says more may exist', async ({ page, backend }) => {
    const table = unique('limited');
    await openConsole(page, backend.url);
    await serverSql(page, [`CREATE TABLE \`${table}\` (id INT)`, `INSERT INTO \`${table}\` VALUES (1), (2), (3)`]);
    await page.evaluate(() => window.__pellory.settings.getState().setDefaultDisplayLimit(2));
    await typeSql(page, `select id from ${table} -- two at most`);
    await page.keyboard.press('Control+Enter');
    await expect(status(page)).toHaveText(/^Read 2 rows in \d+ms \(more data may be available\)$/);
    const logged = await loggedWith(page, table);
    expect(logged).toContain(`select id from ${table}\nLIMIT 2`);
    // The column lookup of the table read follows the successful read.
    expect(logged.at(-1)).toBe(`SHOW FULL COLUMNS FROM \`${server('PELLORY_TEST_MYSQL_DATABASE')}\`.\`${table}\``);
  });

  test('an error in the second of three statements stops the run there', async ({ page, backend }) => {
    const table = unique('errors');
    const missing = unique('missing');
    await openConsole(page, backend.url);
    await serverSql(page, [`CREATE TABLE \`${table}\` (id INT)`]);
    await typeSql(page, `INSERT INTO ${table} VALUES (1);\nINSERT INTO ${missing} VALUES (2);\nINSERT INTO ${table} VALUES (3);`);
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Control+Enter');
    await expect(status(page)).toHaveText(new RegExp(`^Error: Table '.*${missing}' doesn't exist$`));
    await expect(grid(page)).toHaveCount(0);
    await expect(page.getByTestId('results-error')).toContainText(missing);
    const [rows] = await serverSql(page, [`SELECT id FROM \`${table}\``]);
    expect(rows).toStrictEqual([[1]]);
    expect(await loggedWith(page, `INSERT INTO ${table} VALUES (3)`)).toStrictEqual([]);
  });

  test('Stop ends the statement on the server and says so', async ({ page, backend }) => {
    const tag = unique('sleepy');
    await openConsole(page, backend.url);
    await typeSql(page, `SELECT SLEEP(30) AS ${tag}`);
    await page.getByTestId('toolbar-run').click();
    const running = `SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE '%SLEEP(30) AS ${tag}%' AND INFO NOT LIKE '%PROCESSLIST%'`;
    await expect.poll(async () => (await serverSql(page, [running]))[0]?.[0]?.[0]).toBe(1);
    await expect(status(page)).toHaveText('Executing 1/1...');
    await page.getByRole('button', { name: 'Stop', exact: true }).click();
    await expect(status(page)).toHaveText('Stopped by user');
    await expect.poll(async () => (await serverSql(page, [running]))[0]?.[0]?.[0]).toBe(0);
    await expect(page.getByTestId('toolbar-run')).toBeEnabled();
  });

  test('the eleventh run drops the oldest result tab; run markers run their statement', async ({ page, backend }) => {
    const tag = unique('marker');
    await openConsole(page, backend.url);
    await typeSql(page, `SELECT 'x_${tag}' AS first_col\nSELECT 'y_${tag}' AS second_col`);
    await line(page, 0).click();
    for (let run = 1; run <= 10; run += 1) {
      await page.keyboard.press('Control+Enter');
      await expect(resultTabs(page)).toHaveCount(run);
      await expect(status(page)).toHaveText(/^Read 1 rows/);
    }
    // The second line's marker runs the second statement: the eleventh run.
    await page.locator('.cm-run-statement-gutter .cm-run-statement-marker').nth(1).click();
    await expect(resultTabs(page)).toHaveText(Array.from({ length: 10 }, (_, i) => `Result ${i + 2}`));
    await expect(page.locator('.results-tab.active .results-tab-name')).toHaveText('Result 11');
    await expect(grid(page)).toContainText(`y_${tag}`);
    await expect(page.locator('.cm-content')).toBeFocused();
    expect(await loggedWith(page, `y_${tag}`)).toStrictEqual([`SELECT 'y_${tag}' AS second_col\nLIMIT 200`]);
  });

  test('text typed through an input method reaches the tab only when the composition ends', async ({ page, backend }) => {
    await openConsole(page, backend.url);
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
