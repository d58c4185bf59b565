// Completion in the console against the real backend and a throw-away MariaDB database: what the
// popup offers, what accepting inserts, what the server was asked for the metadata, and that the
// completed statement runs.

import { mkdirSync } from 'node:fs';
import type { Page } from '@playwright/test';
import { expect, test } from './backend.ts';
import { openApp } from './pageApi.ts';
import { loggedStatements, openConsole, replaceEditorText, runSql, testConnection, testDatabase, uniqueName } from './workspaceSupport.ts';

const SHOTS = '/tmp/completion-shots';
const connection = () => testConnection('Completion DB', '1700000000301', { dbname: testDatabase() });

/** Statements the server received that start with `start`. */
async function loggedStarting(page: Page, start: string): Promise<string[]> {
  return (await loggedStatements(page, start)).filter((sql) => sql.startsWith(start));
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
  const database = uniqueName('cmp');
  await openApp(page, backendUrl);
  await runSql(page, [
    `CREATE DATABASE \`${database}\``,
    ...SCHEMA.map((sql) => sql.replace(/^(CREATE TABLE|INSERT INTO) (\w+)/, `$1 \`${database}\`.$2`).replace(/REFERENCES (\w+)/g, `REFERENCES \`${database}\`.$1`)),
  ]);
  await openConsole(page, backendUrl, connection(), database);
  return database;
}

/** Replaces the editor text; a typed last part opens completion as a person's typing would. */
async function typeSql(page: Page, text: string, typed = '') {
  // Close a popup left open by the previous step; it may cover the text.
  await page.keyboard.press('Escape');
  await replaceEditorText(page, text, { at: { x: 4, y: 4 } });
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
    expect(await loggedStarting(page, 'SELECT u.name, o.total FROM users u JOIN orders o ON `o`.`user_id` = `u`.`id`')).toHaveLength(1);
    // The metadata came from the server: the column lists of both tables.
    for (const table of ['users', 'orders']) {
      expect(await loggedStarting(page, `SHOW FULL COLUMNS FROM \`${database}\`.\`${table}\``)).not.toHaveLength(0);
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
    expect(await loggedStarting(page, 'SELECT `id`, `name`, `email`, `manager_id` FROM users WHERE id = 2')).toHaveLength(1);
  });

  test('a word typed while completion is still loading gets its list once it arrives', async ({ page, backend }) => {
    // Completion's code is held back until the word is typed, as on a slow first start.
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    await page.route(/completionExtension-[^/]*\.js$/, async (route) => {
      await held;
      await route.continue();
    });
    await openConsoleOn(page, backend.url);
    await page.keyboard.type('sel');
    await expect(popup(page)).toHaveCount(0);
    release();
    await expect(labels(page).first()).toHaveText('sel');
    await choose(page, 'Tab');
    await expect.poll(() => editorText(page)).toBe('SELECT *\nFROM table\nLIMIT 100;');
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
