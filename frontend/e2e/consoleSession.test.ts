// A console's own server session in the real app: transactions, variables and USE as another
// client sees them, the question before a console with an open transaction closes, Stop and a
// killed connection, every result of a run, errors where they happened, and queued runs.

import { mkdirSync } from 'node:fs';
import type { Page } from '@playwright/test';
import { expect, test } from './backend.ts';
import { loggedStatements, openConsole, replaceEditorText, runSql, testConnection, testDatabase, uniqueName } from './workspaceSupport.ts';

const SHOTS = '/tmp/console-shots';
const connection = (extra = {}) => testConnection('Session DB', '1700000000301', { dbname: testDatabase(), ...extra });
const status = (page: Page) => page.locator('.results-status-text');
const resultTabs = (page: Page) => page.getByTestId('results-tab').locator('.results-tab-name');
const grid = (page: Page) => page.getByTestId('data-grid');
const sessionState = (page: Page) => page.getByTestId('console-session-state');

async function runAll(page: Page, text: string) {
  await replaceEditorText(page, text);
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Control+Enter');
}

async function makeCoupons(page: Page): Promise<string> {
  const table = uniqueName('coupons');
  await runSql(page, [`CREATE TABLE \`${table}\` (code VARCHAR(10) PRIMARY KEY, uses INT)`, `INSERT INTO \`${table}\` VALUES ('VIP30', 3)`]);
  return table;
}

async function usesSeenByOthers(page: Page, table: string): Promise<unknown> {
  const [rows] = await runSql(page, [`SELECT uses FROM \`${table}\` WHERE code = 'VIP30'`]);
  return rows?.[0]?.[0];
}

test.describe('console session', () => {
  test.beforeEach(async ({ page }) => {
    await page.setViewportSize({ width: 1440, height: 900 });
  });

  test('ROLLBACK undoes the update, a variable carries, USE of another database is refused', async ({ page, backend }) => {
    await openConsole(page, backend.url, connection());
    const table = await makeCoupons(page);
    await runAll(page, `START TRANSACTION;\nUPDATE ${table} SET uses = 99 WHERE code = 'VIP30';`);
    await expect(sessionState(page)).toHaveText('In transaction');
    expect(await usesSeenByOthers(page, table)).toBe(3);
    await runAll(page, `SELECT uses AS inside FROM ${table}`);
    await expect(grid(page)).toContainText('99');
    mkdirSync(SHOTS, { recursive: true });
    await page.screenshot({ path: `${SHOTS}/transaction-light.png` });
    await page.evaluate(() => window.__pellory.settings.getState().setThemeMode('dark'));
    await page.screenshot({ path: `${SHOTS}/transaction-dark.png` });
    await page.evaluate(() => window.__pellory.settings.getState().setThemeMode('light'));
    await page.getByTestId('console-rollback').click();
    await expect(sessionState(page)).toHaveCount(0);
    expect(await usesSeenByOthers(page, table)).toBe(3);
    expect(await loggedStatements(page, 'ROLLBACK')).toContain('ROLLBACK');

    await runAll(page, `SET @since = 41;\nSELECT @since + 1 AS carried`);
    await expect(grid(page)).toContainText('42');

    await runAll(page, 'USE mysql');
    await expect(page.getByTestId('results-error')).toContainText(`This workspace is bound to the database ${testDatabase()}: USE mysql is refused.`);
    expect(await loggedStatements(page, 'USE mysql')).toStrictEqual([]);
  });

  test('closing a console with an open transaction asks; each answer does what it says', async ({ page, backend }) => {
    await openConsole(page, backend.url, connection());
    const table = await makeCoupons(page);
    const closeActiveTab = async () => page.locator('[data-testid="workspace-tab"].active [data-testid="workspace-tab-close"]').click();
    const dialog = page.getByRole('alertdialog').filter({ hasText: 'has an open transaction' });

    for (const [answer, expected] of [
      ['Cancel', 3],
      ['Roll back', 3],
      ['Commit', 7],
    ] as const) {
      if (!(await page.getByTestId('console-view').isVisible())) {
        await page.keyboard.press('Control+t');
        await expect(page.locator('.console-editor .cm-content')).toBeFocused();
      }
      if (!(await sessionState(page).isVisible())) await runAll(page, `BEGIN;\nUPDATE ${table} SET uses = 7 WHERE code = 'VIP30'`);
      await expect(sessionState(page)).toHaveText('In transaction');
      await closeActiveTab();
      // The unsaved text is asked about first.
      await page.getByRole('alertdialog').filter({ hasText: 'unsaved changes' }).getByRole('button', { name: 'Discard' }).click();
      await expect(dialog).toBeVisible();
      await dialog.getByRole('button', { name: answer, exact: true }).click();
      if (answer === 'Cancel') {
        await expect(sessionState(page)).toHaveText('In transaction');
      } else {
        await expect(page.getByTestId('console-view')).toHaveCount(0);
      }
      // Not committed stays unseen; the closed session's lock is gone either way.
      expect(await usesSeenByOthers(page, table)).toBe(expected);
      if (answer === 'Roll back') await runSql(page, [`UPDATE \`${table}\` SET uses = 3 WHERE code = 'VIP30'`]);
    }
  });

  test('after a reload the restored console still shows its open transaction and can end it', async ({ page, backend }) => {
    await openConsole(page, backend.url, connection());
    const table = await makeCoupons(page);
    await runAll(page, `BEGIN;\nUPDATE ${table} SET uses = 8 WHERE code = 'VIP30'`);
    await expect(sessionState(page)).toHaveText('In transaction');
    // The browser asks before leaving a page with an open transaction; the test says leave.
    page.once('dialog', (dialog) => void dialog.accept());
    await page.evaluate(() => Object.assign(window, { beforeReload: true }));
    await page.reload();
    await expect.poll(() => page.evaluate(() => 'beforeReload' in window)).toBe(false);
    await expect(sessionState(page)).toHaveText('In transaction');
    expect(await usesSeenByOthers(page, table)).toBe(3);
    await page.getByTestId('console-commit').click();
    await expect(sessionState(page)).toHaveCount(0);
    expect(await usesSeenByOthers(page, table)).toBe(8);
  });

  test('Stop keeps the transaction; a run started meanwhile waits and stops too', async ({ page, backend }) => {
    await openConsole(page, backend.url, connection());
    const table = await makeCoupons(page);
    const tag = uniqueName('slow');
    await runAll(page, `START TRANSACTION;\nUPDATE ${table} SET uses = 50 WHERE code = 'VIP30'`);
    await expect(sessionState(page)).toHaveText('In transaction');
    await runAll(page, `SELECT SLEEP(30) AS ${tag}`);
    const running = `SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE '%SLEEP(30) AS ${tag}%' AND INFO NOT LIKE '%PROCESSLIST%'`;
    await expect.poll(async () => (await runSql(page, [running]))[0]?.[0]?.[0]).toBe(1);
    // A second run queues behind the first, visibly.
    await page.keyboard.press('Control+Enter');
    await expect(status(page)).toHaveText('Waiting for the running statements to finish...');
    await page.getByRole('button', { name: 'Stop', exact: true }).click();
    await expect(status(page)).toHaveText('Stopped by user');
    await expect(page.getByTestId('results-executing')).toHaveCount(0);
    await expect.poll(async () => (await runSql(page, [running]))[0]?.[0]?.[0]).toBe(0);
    await expect(sessionState(page)).toHaveText('In transaction');
    expect(await usesSeenByOthers(page, table)).toBe(3);
    await runAll(page, `SELECT uses AS mine FROM ${table}`);
    await expect(grid(page)).toContainText('50');
    // The editor's key rolls back too.
    await page.keyboard.press('Control+Alt+z');
    await expect(sessionState(page)).toHaveCount(0);
    expect(await usesSeenByOthers(page, table)).toBe(3);
  });

  test('a killed console connection is reopened on the next run, which says so', async ({ page, backend }) => {
    await openConsole(page, backend.url, connection());
    const tag = uniqueName('victim');
    await runAll(page, `SET @kept = 1;\nSELECT SLEEP(30) AS ${tag}`);
    const find = `SELECT ID FROM information_schema.PROCESSLIST WHERE INFO LIKE '%SLEEP(30) AS ${tag}%' AND INFO NOT LIKE '%PROCESSLIST%'`;
    await expect.poll(async () => (await runSql(page, [find]))[0]?.length).toBe(1);
    const [[[id]]] = (await runSql(page, [find])) as [[[number]]];
    await runSql(page, [`KILL ${id}`]);
    await expect(page.getByTestId('results-error')).toBeVisible();
    await runAll(page, 'SELECT @kept AS after_kill');
    await expect(page.getByText('its transaction, variables and temporary tables are gone').first()).toBeVisible();
    await expect(grid(page)).toContainText('after_kill');
  });

  test('every result of a run: two SELECTs among five statements, a procedure with two sets, the Run-all split', async ({ page, backend }) => {
    await openConsole(page, backend.url, connection());
    const table = await makeCoupons(page);
    const proc = uniqueName('two_sets');
    await runSql(page, [`CREATE PROCEDURE \`${proc}\`() BEGIN SELECT 'first' AS one; SELECT 'second' AS two; END`]);

    await runAll(page, `SET @n = 1;\nSELECT 'a' AS x;\nUPDATE ${table} SET uses = uses + 1;\nSELECT 'b' AS y;\nSET @n = 2;`);
    await expect(resultTabs(page)).toHaveText(["SELECT 'a' AS x", "SELECT 'b' AS y"]);
    await expect(grid(page)).toContainText('b');
    expect(await usesSeenByOthers(page, table)).toBe(4);
    await page.getByTestId('results-summary-toggle').click();
    await expect(page.getByTestId('results-run-summary').locator('li')).toHaveText([
      /^1\. SET @n = 1: 0 rows affected in \d+ms$/,
      /^2\. SELECT 'a' AS x: Read 1 rows in \d+ms$/,
      /^3\. UPDATE .*: 1 rows affected in \d+ms$/,
      /^4\. SELECT 'b' AS y: Read 1 rows in \d+ms$/,
      /^5\. SET @n = 2: 0 rows affected in \d+ms$/,
    ]);
    await page.screenshot({ path: `${SHOTS}/run-summary.png` });

    await runAll(page, `CALL ${proc}()`);
    await expect(resultTabs(page)).toHaveCount(4);
    await expect(resultTabs(page).nth(2)).toHaveText(/\(1\)$/);
    await expect(grid(page)).toContainText('second');
    await page.getByTestId('results-tab').nth(2).click();
    await expect(grid(page)).toContainText('first');

    // Two statements without semicolons run as the markers show them.
    const tag = uniqueName('soft');
    await runAll(page, `SELECT '${tag}' AS a\nSELECT '${tag}' AS b`);
    await expect(resultTabs(page)).toHaveCount(6);
    expect(await loggedStatements(page, tag)).toStrictEqual([`SELECT '${tag}' AS a\nLIMIT 200`, `SELECT '${tag}' AS b\nLIMIT 200`]);
  });

  test('an error in statement 2 of 3 is named, marked in the editor, and the first result stays', async ({ page, backend }) => {
    await openConsole(page, backend.url, connection());
    const missing = uniqueName('missing');
    await runAll(page, `SELECT 'kept' AS first;\n\nSELECT *\nFROM ${missing};\nSELECT 3;`);
    await expect(resultTabs(page)).toHaveText(["SELECT 'kept' AS first", /^SELECT \* FROM /]);
    await expect(status(page)).toHaveText(new RegExp(`^Statement 2 of 3 \\(line 3\\): Table '.*${missing}' doesn't exist$`));
    await expect(page.locator('.cm-statement-error')).toHaveCount(2);
    await expect(page.locator('.cm-run-statement-gutter .cm-statement-error-line')).toHaveCount(1);
    await page.getByTestId('results-reveal-error').click();
    await expect(page.locator('.cm-activeLine')).toHaveText('SELECT *');
    await expect(page.locator('.console-editor .cm-content')).toBeFocused();
    await page.getByTestId('results-tab').first().click();
    await expect(grid(page)).toContainText('kept');
    expect(await loggedStatements(page, 'SELECT 3')).toStrictEqual([]);

    // The server counts lines within the statement it got; the status counts the editor's.
    await runAll(page, `SELECT 1;\nSELECT\n  1 +\n  FROM dual WHERE;`);
    await expect(status(page)).toHaveText(/^Statement 2 of 2 \(line 4\): You have an error in your SQL syntax.* at line 3$/s);
  });

  test('a read-only console opens no write transaction', async ({ page, backend }) => {
    await openConsole(page, backend.url, connection({ isReadOnly: true }));
    await runAll(page, 'START TRANSACTION');
    await expect(page.getByTestId('results-error')).toContainText('Read-only mode');
    await expect(sessionState(page)).toHaveCount(0);
    await runAll(page, 'SELECT 1 AS fine');
    await expect(grid(page)).toContainText('fine');
  });
});
