// Code views and the shared search panel in real Chromium against the real backend and the
// throw-away MariaDB of tools/test-servers.sh: a DDL tab shows the server's CREATE text
// read-only, searches it, and copies exactly the selected text to the clipboard.

import { mkdirSync } from 'node:fs';
import type { Page } from '@playwright/test';
import type { ConnectionConfig } from '../src/bridge/records.ts';
import { newConnectionDraft } from '../src/shell/connections/connectionRecord.ts';
import type { openDdl } from '../src/shell/workspace/workspaceActions.ts';
import type { workspaceTabsStores } from '../src/shell/workspace/workspaceTabsStore.ts';
import { expect, server, test } from './backend.ts';
import { openApp, type PelloryHandle } from './pageApi.ts';

const SHOTS = '/tmp/commands-shots';
const CONNECTION_NAME = 'Commands DB';
const CONNECTION_ID = '1700000000077';

type Handle = PelloryHandle & { workspace: { openDdl: typeof openDdl; tabs: typeof workspaceTabsStores } };

function savedConnection(extra: Partial<ConnectionConfig> = {}): ConnectionConfig {
  return {
    ...newConnectionDraft(CONNECTION_NAME),
    id: CONNECTION_ID,
    host: server('PELLORY_TEST_MYSQL_HOST'),
    port: server('PELLORY_TEST_MYSQL_PORT'),
    user: server('PELLORY_TEST_MYSQL_USER'),
    password: server('PELLORY_TEST_MYSQL_PASSWORD'),
    ...extra,
  };
}

/** Runs statements on the test database through a throw-away session of the page's backend. */
async function runSql(page: Page, statements: string[]): Promise<unknown[][][]> {
  const outcome = await page.evaluate(
    async ({ config, statements }) => {
      const api = window.__pellory.DBService;
      const session = { ...config, id: `setup_${Date.now()}` };
      await api.Connect(session);
      const errors: string[] = [];
      const rows: unknown[][][] = [];
      for (const sql of statements) {
        const result = await api.ExecuteQuery(session.id, sql);
        if (result.error) errors.push(result.error);
        rows.push(result.rows);
      }
      await api.Disconnect(session.id);
      return { errors, rows };
    },
    { config: savedConnection({ dbname: server('PELLORY_TEST_MYSQL_DATABASE') }), statements },
  );
  expect(outcome.errors).toStrictEqual([]);
  return outcome.rows;
}

const uniqueName = (label: string) => `cmd_${label}_${Date.now().toString(36)}${Math.floor(Math.random() * 1e4)}`;

async function openProject(page: Page, url: string, database: string): Promise<string> {
  await page.evaluate((connections) => window.__pellory.StorageService.SaveConnections(connections), [savedConnection()]);
  await openApp(page, url);
  const connection = page
    .getByTestId('connection-row')
    .filter({ has: page.getByTestId('connection-name').getByText(CONNECTION_NAME, { exact: true }) });
  const databaseRow = page.getByTestId('database-row').filter({ hasText: new RegExp(`^${database}$`) });
  if (!(await databaseRow.isVisible())) await connection.click();
  await databaseRow.click();
  await expect(page.locator('[data-testid="project-tab"][aria-selected="true"]')).toContainText(`${CONNECTION_NAME}/${database}`);
  return `${CONNECTION_ID}_${database}`;
}

/** Opens the DDL tab of a table and gives it the server's CREATE text, as the DDL loader does. */
async function showDdl(page: Page, projectId: string, database: string, table: string, ddl: string) {
  await page.evaluate(
    ({ projectId, database, table, ddl }) => {
      const handle = (window as unknown as { __pellory: Handle }).__pellory;
      handle.workspace.openDdl(projectId, database, table);
      const store = handle.workspace.tabs.get(projectId).getState();
      store.updateTab(store.activeTabId, { query: ddl, isExecuting: false, isError: false, status: '' });
    },
    { projectId, database, table, ddl },
  );
}

/** The text CodeMirror holds, read through its DOM lines. */
async function codeText(page: Page, testId: string): Promise<string> {
  return page.getByTestId(testId).locator('.cm-content').evaluate((content) =>
    [...content.querySelectorAll('.cm-line')].map((line) => line.textContent ?? '').join('\n'),
  );
}

function occurrences(text: string, needle: string): number {
  const haystack = text.toLowerCase();
  let count = 0;
  for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.length)) count += 1;
  return count;
}

async function shoot(page: Page, name: string) {
  mkdirSync(SHOTS, { recursive: true });
  const toggle = page.getByTestId('appearance-toggle');
  for (const scheme of ['light', 'dark'] as const) {
    const isDark = await page.evaluate(() => document.documentElement.classList.contains('dark'));
    if (isDark !== (scheme === 'dark')) await toggle.click();
    await expect(page.locator('html')).toHaveClass(scheme === 'dark' ? /\bdark\b/ : /^(?!.*\bdark\b)/);
    await page.mouse.move(700, 500);
    await page.screenshot({ path: `${SHOTS}/${name}-${scheme}.png` });
  }
}

test.describe('code views', () => {
  test.beforeEach(async ({ page }) => {
    await page.setViewportSize({ width: 1400, height: 860 });
  });

  test('a DDL tab shows the CREATE text read-only, searches it and copies the selection', async ({ page, context, backend }) => {
    const pageErrors: string[] = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: backend.origin });
    const database = server('PELLORY_TEST_MYSQL_DATABASE');
    const table = uniqueName('orders');

    await openApp(page, backend.url);
    const [, created] = await runSql(page, [
      `CREATE TABLE \`${table}\` (id INT PRIMARY KEY, customer_id INT NOT NULL, note VARCHAR(40) DEFAULT 'it''s', total DECIMAL(10,2), KEY idx_customer (customer_id), KEY idx_customer_total (customer_id, total))`,
      `SHOW CREATE TABLE \`${table}\``,
    ]);
    const ddl = String(created?.[0]?.[1] ?? '');
    expect(ddl).toContain(`CREATE TABLE \`${table}\``);

    const projectId = await openProject(page, backend.url, database);
    await showDdl(page, projectId, database, table, ddl);
    const code = page.getByTestId('ddl-code');
    await expect(code.locator('.cm-line').first()).toHaveText(`CREATE TABLE \`${table}\` (`);
    expect(await codeText(page, 'ddl-code')).toBe(ddl);
    await expect(code.locator('.cm-lineNumbers')).toBeVisible();
    await expect(code.locator('.cm-foldGutter')).toBeVisible();

    // Colours and font come from the editor settings and follow their changes.
    await page.evaluate(() => {
      const settings = window.__pellory.settings.getState();
      settings.setEditorFontSize(17);
      settings.setEditorTheme('one-dark');
    });
    await expect(code.locator('.cm-editor')).toHaveCSS('font-size', '17px');
    await expect(code.locator('.cm-editor')).toHaveCSS('background-color', 'rgb(40, 44, 52)');
    await page.evaluate(() => {
      const settings = window.__pellory.settings.getState();
      settings.setEditorFontSize(13);
      settings.setEditorTheme('app');
    });
    await expect(code.locator('.cm-editor')).toHaveCSS('font-size', '13px');

    // Typing changes nothing: the view is read-only.
    await code.locator('.cm-line').nth(1).click();
    await page.keyboard.type('zz');
    await page.keyboard.press('Backspace');
    expect(await codeText(page, 'ddl-code')).toBe(ddl);

    // The search panel: no replace row in a read-only view; counts follow the server's text.
    const panel = page.getByTestId('editor-search-panel');
    await page.keyboard.press('Control+f');
    await expect(panel).toBeVisible();
    await expect(page.getByTestId('search-find-input')).toBeFocused();
    await expect(panel.getByTestId('search-toggle-replace')).toHaveCount(0);
    await expect(panel.getByTestId('search-replace-input')).toHaveCount(0);
    await page.keyboard.press('Control+r');
    await expect(panel.getByTestId('search-replace-input')).toHaveCount(0);
    await expect(panel.getByPlaceholder('Find')).toBeVisible();

    const find = page.getByTestId('search-find-input');
    const counter = page.getByTestId('search-counter');
    const customers = occurrences(ddl, 'customer_id');
    expect(customers).toBeGreaterThanOrEqual(3);
    await find.fill('customer_id');
    await expect(counter).toHaveText(`1/${customers}`);
    await expect(code.locator('.cm-searchMatch')).toHaveCount(customers);
    await find.press('Enter');
    await expect(counter).toHaveText(`2/${customers}`);
    await find.press('Shift+Enter');
    await find.press('Shift+Enter');
    await expect(counter).toHaveText(`${customers}/${customers}`);

    // Match case and regular expressions; a pattern that does not compile is just no match.
    // Case-insensitive by default: the selected match still matches and stays current.
    await find.fill('CUSTOMER_ID');
    await expect(counter).toHaveText(`${customers}/${customers}`);
    await page.getByTestId('search-match-case').click();
    await expect(counter).toHaveText('No matches');
    await page.getByTestId('search-match-case').click();
    await page.getByTestId('search-regexp').click();
    await find.fill('int\\(|decimal\\(');
    await expect(counter).toHaveText(new RegExp(`^\\d+/${occurrences(ddl, 'int(') + occurrences(ddl, 'decimal(')}$`));
    await find.fill('(unclosed');
    await expect(counter).toHaveText('No matches');
    await shoot(page, 'ddl-search');

    await find.press('Escape');
    await expect(panel).toBeHidden();
    await expect(code.locator('.cm-searchMatch')).toHaveCount(0);

    // Select from the end of the note column's line to the end of the line two below, and copy
    // it through the view's own menu: the clipboard gets the server's text, line breaks and all.
    const lines = ddl.split('\n');
    const noteLine = lines.findIndex((line) => line.includes('`note`'));
    expect(noteLine).toBeGreaterThan(0);
    expect(lines.length).toBeGreaterThan(noteLine + 2);
    const lineEnd = (index: number) => lines.slice(0, index + 1).join('\n').length;
    const expected = ddl.slice(lineEnd(noteLine), lineEnd(noteLine + 2));
    await code.locator('.cm-line').nth(noteLine).click();
    await page.keyboard.press('End');
    await page.keyboard.press('Shift+ArrowDown');
    await page.keyboard.press('Shift+ArrowDown');
    await page.keyboard.press('Shift+End');
    await code.locator('.cm-line').nth(noteLine).click({ button: 'right' });
    const copy = page.getByTestId('ddl-copy');
    await expect(copy).toHaveText('Copy');
    await page.evaluate(() => navigator.clipboard.writeText('before'));
    await copy.click();
    await expect(page.getByTestId('toast')).toHaveText('DDL copied');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(expected);

    // Without a selection there is nothing to offer.
    await code.locator('.cm-line').first().click();
    await code.locator('.cm-line').first().click({ button: 'right' });
    await expect(page.getByTestId('ddl-copy')).toHaveCount(0);
    expect(pageErrors).toStrictEqual([]);
  });
});
