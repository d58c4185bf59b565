// Completion in the console against the real backend and a throw-away MariaDB database: what the
// popup offers, what accepting inserts, what the server was asked for the metadata, and that the
// completed statement runs.

import { mkdirSync } from 'node:fs';
import type { Page } from '@playwright/test';
import type { ConnectionConfig } from '../src/bridge/records.ts';
import { newConnectionDraft } from '../src/shell/connections/connectionRecord.ts';
import { expect, server, test } from './backend.ts';
import { openApp } from './pageApi.ts';

const SHOTS = '/tmp/completion-shots';
const CONNECTION_NAME = 'Completion DB';

function savedConnection(database = server('PELLORY_TEST_MYSQL_DATABASE')): ConnectionConfig {
  return {
    ...newConnectionDraft(CONNECTION_NAME),
    id: '1700000000301',
    host: server('PELLORY_TEST_MYSQL_HOST'),
    port: server('PELLORY_TEST_MYSQL_PORT'),
    user: server('PELLORY_TEST_MYSQL_USER'),
    password: server('PELLORY_TEST_MYSQL_PASSWORD'),
    dbname: database,
  };
}

/** Runs statements through a session of its own; gives each statement's rows. */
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
        if (result.error) errors.push(`${sql}: ${result.error}`);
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

async function logged(page: Page, pattern: string): Promise<string[]> {
  const [rows] = await serverSql(page, [
    `SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log WHERE command_type = 'Query' AND argument LIKE '${pattern}' ORDER BY event_time`,
  ]);
  return (rows ?? []).map((row) => String(row[0]));
}

const SCHEMA = [
  `CREATE TABLE users (
     id INT PRIMARY KEY, name VARCHAR(100) NOT NULL, email VARCHAR(200), manager_id INT,
     CONSTRAINT fk_manager FOREIGN KEY (manager_id) REFERENCES users (id))`,
  `CREATE TABLE orders (
     id INT PRIMARY KEY, tenant_id INT NOT NULL, user_id INT NOT NULL, total DECIMAL(10,2),
     UNIQUE KEY order_tenant (id, tenant_id),
     CONSTRAINT fk_order_user FOREIGN KEY (user_id) REFERENCES users (id))`,
  `CREATE TABLE order_items (
     id INT PRIMARY KEY, order_id INT NOT NULL, tenant_id INT NOT NULL, qty INT,
     CONSTRAINT fk_item_order FOREIGN KEY (order_id, tenant_id) REFERENCES orders (id, tenant_id))`,
  "INSERT INTO users VALUES (1, 'Ada', 'ada@example.com', NULL), (2, 'Bob', NULL, 1)",
  'INSERT INTO orders VALUES (10, 7, 2, 12.50)',
];

async function openConsoleOn(page: Page, backendUrl: string): Promise<string> {
  const database = `cmp_${Date.now().toString(36)}${Math.floor(Math.random() * 1e6)}`;
  await openApp(page, backendUrl);
  await serverSql(page, [
    "SET GLOBAL log_output = 'TABLE'",
    'SET GLOBAL general_log = 1',
    `CREATE DATABASE \`${database}\``,
    ...SCHEMA.map((sql) => sql.replace(/^(CREATE TABLE|INSERT INTO) (\w+)/, `$1 \`${database}\`.$2`).replace(/REFERENCES (\w+)/g, `REFERENCES \`${database}\`.$1`)),
  ]);
  await page.evaluate((connections) => window.__pellory.StorageService.SaveConnections(connections), [savedConnection()]);
  await openApp(page, backendUrl);
  // The grid draws on a canvas; its table rendering lets the test read the cells.
  await page.evaluate(() => window.__pellory.settings.getState().setGridRenderMode('dom'));
  await page.getByTestId('connection-row').filter({ hasText: CONNECTION_NAME }).first().click();
  await page.getByTestId('database-row').filter({ hasText: new RegExp(`^${database}$`) }).click();
  await expect(page.getByTestId('workspace')).toBeVisible();
  await page.keyboard.press('Control+t');
  await expect(page.locator('.cm-content')).toBeFocused();
  return database;
}

/** Replaces the editor text; a typed last part opens completion as a person's typing would. */
async function typeSql(page: Page, text: string, typed = '') {
  // Close a popup left open by the previous step; it may cover the text.
  await page.keyboard.press('Escape');
  await page.locator('.cm-content').click({ position: { x: 4, y: 4 } });
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Delete');
  await page.keyboard.insertText(text);
  if (typed) await page.keyboard.type(typed);
}

const popup = (page: Page) => page.locator('.cm-tooltip-autocomplete');

/** The popup ignores keys in its first 75 ms (so a fast Enter still makes a line break); a
 * person's pause before choosing. */
async function choose(page: Page, key: 'Enter' | 'Tab') {
  await expect(popup(page)).toBeVisible();
  await page.waitForTimeout(200);
  await page.keyboard.press(key);
}
const labels = (page: Page) => popup(page).locator('li .cm-completionLabel');
const editorText = (page: Page) => page.locator('.cm-content').evaluate((node) => (node as HTMLElement).innerText.replace(/\u00a0/g, ' '));

test.describe('completion', () => {
  test.beforeEach(async ({ page }) => {
    await page.setViewportSize({ width: 1440, height: 900 });
  });

  test('tables after FROM, the foreign-key condition first after ON, and the completed join runs', async ({ page, backend }) => {
    const database = await openConsoleOn(page, backend.url);

    await typeSql(page, 'SELECT * FROM', ' ');
    await expect(popup(page)).toBeVisible();
    await expect.poll(() => labels(page).allInnerTexts()).toEqual(expect.arrayContaining(['users', 'orders', 'order_items']));

    await typeSql(page, 'SELECT u.name, o.total FROM users u JOIN orders o ON', ' ');
    await expect(labels(page).first()).toHaveText('o.user_id = u.id');
    await choose(page, 'Enter');
    await expect.poll(() => editorText(page)).toBe('SELECT u.name, o.total FROM users u JOIN orders o ON `o`.`user_id` = `u`.`id`');
    await page.keyboard.press('Control+Enter');
    await expect(page.getByTestId('data-grid')).toContainText('Bob');
    expect(await logged(page, 'SELECT u.name, o.total FROM users u JOIN orders o ON `o`.`user_id` = `u`.`id`%')).toHaveLength(1);
    // The metadata came from the server: the column lists of both tables.
    for (const table of ['users', 'orders']) {
      expect(await logged(page, `SHOW FULL COLUMNS FROM \`${database}\`.\`${table}\`%`)).not.toHaveLength(0);
    }

    // A composite key gives one condition over both columns; a self reference both directions.
    await typeSql(page, 'SELECT * FROM orders o JOIN order_items i ON', ' ');
    await expect(labels(page).first()).toHaveText('i.order_id = o.id AND i.tenant_id = o.tenant_id');
    await typeSql(page, 'SELECT * FROM users boss JOIN users e ON', ' ');
    await expect(labels(page).first()).toHaveText(/^(boss\.manager_id = e\.id|e\.manager_id = boss\.id)$/);
    expect((await labels(page).allInnerTexts()).slice(0, 2).sort()).toEqual(['boss.manager_id = e.id', 'e.manager_id = boss.id']);

    mkdirSync(SHOTS, { recursive: true });
    await page.screenshot({ path: `${SHOTS}/completion-light.png` });
    await page.evaluate(() => window.__pellory.settings.getState().setThemeMode('dark'));
    await page.screenshot({ path: `${SHOTS}/completion-dark.png` });
  });

  test('a qualifier offers only its table’s columns; the star expands to the column list', async ({ page, backend }) => {
    await openConsoleOn(page, backend.url);
    await typeSql(page, 'SELECT u FROM users u JOIN orders o ON o.user_id = u.id');
    await page.keyboard.press('Control+Home');
    for (let i = 0; i < 'SELECT u'.length; i += 1) await page.keyboard.press('ArrowRight');
    await page.keyboard.type('.');
    await expect(popup(page)).toBeVisible();
    await expect.poll(async () => (await labels(page).allInnerTexts()).filter((label) => !label.includes('*')).sort()).toEqual([
      'email',
      'id',
      'manager_id',
      'name',
    ]);

    await typeSql(page, 'SELECT * FROM users WHERE id = 2');
    await page.keyboard.press('Control+Home');
    for (let i = 0; i < 'SELECT *'.length; i += 1) await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Control+Space');
    await expect(labels(page).first()).toHaveText('* → columns');
    await choose(page, 'Enter');
    await expect.poll(() => editorText(page)).toBe('SELECT `id`, `name`, `email`, `manager_id` FROM users WHERE id = 2');
    await page.keyboard.press('Control+Enter');
    await expect(page.getByTestId('data-grid')).toContainText('Bob');
    expect(await logged(page, 'SELECT `id`, `name`, `email`, `manager_id` FROM users WHERE id = 2%')).toHaveLength(1);
  });

  test('sel and Tab insert the select snippet with its first field selected', async ({ page, backend }) => {
    await openConsoleOn(page, backend.url);
    await typeSql(page, '', 'sel');
    await expect(labels(page).first()).toHaveText('sel');
    await choose(page, 'Tab');
    await expect.poll(() => editorText(page)).toBe('SELECT *\nFROM table\nLIMIT 100;');
    // The field "table" is selected: typing replaces it.
    await page.keyboard.insertText('users');
    await expect.poll(() => editorText(page)).toBe('SELECT *\nFROM users\nLIMIT 100;');
    await page.keyboard.press('Control+Enter');
    await expect(page.getByTestId('data-grid')).toContainText('Ada');
  });
});
