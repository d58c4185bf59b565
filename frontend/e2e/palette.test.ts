// The search palette and the column jump against the real backend and MariaDB: a table opened
// through a double Shift (its SELECT reaches the server), Mod+O without a project opening a
// saved connection, and the column jump scrolling a wide result.

import type { Page } from '@playwright/test';
import type { ConnectionConfig } from '../src/bridge/records.ts';
import { expect, test } from './backend.ts';
import { openApp } from './pageApi.ts';
import { openProject, openTableTab, projectId } from './tableTabSupport.ts';
import { loggedStatements, runSql, saveConnections, shootLightAndDark, startGeneralLog, testConnection, testDatabase, uniqueName } from './workspaceSupport.ts';

const palette = (page: Page) => page.getByRole('dialog', { name: 'Search databases / scripts / tables' });
const columnJump = (page: Page) => page.getByRole('dialog', { name: 'Jump to column' });
const nextFrame = (page: Page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

/** Opens the app with one saved connection to the test server (no project open). */
async function openWithConnection(page: Page, url: string, name: string, extra: Partial<ConnectionConfig> = {}): Promise<ConnectionConfig> {
  await openApp(page, url);
  const saved = testConnection(name, `17000000${Math.floor(Math.random() * 1e5)}`, { dbname: testDatabase(), ...extra });
  await saveConnections(page, [saved]);
  await openApp(page, url);
  return saved;
}

const shoot = (page: Page, name: string) => shootLightAndDark(page, '/tmp/palette-shots', name);

test.describe('search palette', () => {
  test.beforeEach(async ({ page }) => {
    await page.setViewportSize({ width: 1440, height: 860 });
  });

  test('a double Shift finds a table and opens it; its SELECT reaches the server', async ({ page, backend }) => {
    const pageErrors: string[] = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
    const table = uniqueName('tv', 'pal');
    await openApp(page, backend.url);
    await runSql(page, [`CREATE TABLE \`${table}\` (id INT PRIMARY KEY, label VARCHAR(20))`, `INSERT INTO \`${table}\` VALUES (1, 'one')`]);
    const scriptName = `${table}_report.sql`;
    await page.evaluate(
      ({ projectId, scriptName }) =>
        window.__pellory.StorageService.ReplaceSavedSqlLibrary(projectId, {
          folders: [{ id: 'folder-pal', connectionId: projectId, parentFolderId: '', name: 'Reports', orderIndex: 0, createdAt: 1, updatedAt: 1 }],
          files: [
            { id: 'script-pal', connectionId: projectId, folderId: 'folder-pal', name: scriptName, databaseName: '', sqlText: 'SELECT 42 AS answer', sqlLoaded: true, orderIndex: 0, createdAt: 1, updatedAt: 1 },
          ],
        }),
      { projectId: projectId(), scriptName },
    );
    await openProject(page, backend.url);
    await startGeneralLog(page);

    // Inside the SQL editor too; a slow second Shift does not count.
    await page.keyboard.press('Control+T');
    const editor = page.locator('.cm-content').first();
    await editor.click();
    await page.keyboard.press('Shift');
    await page.waitForTimeout(400);
    await page.keyboard.press('Shift');
    await nextFrame(page);
    await expect(palette(page)).toHaveCount(0);
    await page.keyboard.press('Shift');
    await page.keyboard.press('Shift');
    await expect(palette(page)).toBeVisible();
    const input = page.getByTestId('palette-input');
    await expect(input).toBeFocused();

    // One character shows the guide; two one-letter tokens search.
    await input.fill('p');
    await expect(page.getByTestId('palette-status')).toHaveText('type ≥2 chars');
    await expect(page.getByTestId('palette-guide')).toContainText('Search Scope & Ranking Rules');
    await shoot(page, 'guide');
    await input.fill('zzqq_nothing');
    await expect(page.getByTestId('palette-status')).toHaveText('0 results · refine query');
    await expect(page.getByTestId('palette-no-results')).toContainText('Table search is scoped to current tab database');

    // Scripts come before tables; Down moves the selection to the table.
    await input.fill(table);
    const rows = page.getByTestId('palette-result');
    await expect.poll(() => rows.evaluateAll((found) => found.map((row) => row.getAttribute('data-type')))).toStrictEqual(['script', 'table']);
    await expect(rows.nth(0)).toContainText('Reports');
    await expect(rows.nth(1)).toContainText(`In ${testDatabase()}`);
    await expect(rows.nth(0)).toHaveAttribute('aria-selected', 'true');
    await expect(page.getByTestId('palette-status')).toHaveText('2 results');
    await shoot(page, 'results');
    await input.press('ArrowDown');
    await expect(rows.nth(1)).toHaveAttribute('aria-selected', 'true');
    await input.press('ArrowDown');
    await expect(rows.nth(1)).toHaveAttribute('aria-selected', 'true');

    await input.press('Enter');
    await expect(palette(page)).toHaveCount(0);
    await expect(page.getByTestId('where-input')).toBeVisible();
    await expect(page.locator('[data-testid="results-status"]')).toContainText(/Read 1 rows? in \d+ms/);
    await expect
      .poll(() => loggedStatements(page, table))
      .toContain(`SELECT * FROM \`${testDatabase()}\`.\`${table}\` LIMIT 200`);

    // A saved script opens in its own tab.
    await page.keyboard.press('Control+O');
    await page.getByTestId('palette-input').fill('report');
    await page.getByTestId('palette-result').filter({ hasText: scriptName }).click();
    await expect(palette(page)).toHaveCount(0);
    await expect(page.locator('.cm-content').first()).toHaveText('SELECT 42 AS answer');

    // Escape closes and gives the keyboard back to the editor; a click beside the panel closes.
    await page.locator('.cm-content').first().click();
    await page.keyboard.press('Control+O');
    await expect(palette(page)).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(palette(page)).toHaveCount(0);
    await expect(page.locator('.cm-content').first()).toBeFocused();
    await page.keyboard.press('Control+O');
    await page.mouse.click(10, 10);
    await expect(palette(page)).toHaveCount(0);
    expect(pageErrors).toStrictEqual([]);
  });

  test('Mod+O without a project finds a saved connection and opens its database', async ({ page, backend }) => {
    const name = `Palette conn ${Date.now().toString(36)}`;
    const saved = await openWithConnection(page, backend.url, name);

    await page.keyboard.press('Control+O');
    const input = page.getByTestId('palette-input');
    await expect(input).toBeFocused();
    await input.fill(`${name.slice(-6)}`);
    const rows = page.getByTestId('palette-result');
    await expect(rows).toHaveCount(1);
    await expect(rows.first()).toHaveAttribute('data-type', 'connection');
    await expect(rows.first()).toContainText(`${saved.host}:${saved.port}`);
    await shoot(page, 'connections');
    await rows.first().click();

    await expect(palette(page)).toHaveCount(0);
    await expect(page.locator('[data-testid="project-tab"][aria-selected="true"]')).toContainText(testDatabase());
    // The workspace asks the server for its tables once connected.
    await expect(page.getByTestId('workspace')).toBeVisible();
  });

  test('the column jump ranks columns and scrolls a wide result to the chosen one', async ({ page, backend }) => {
    const table = uniqueName('tv', 'wide');
    const filler = Array.from({ length: 40 }, (_, i) => `c${String(i).padStart(2, '0')} VARCHAR(30)`).join(', ');
    await openApp(page, backend.url);
    await runSql(page, [`CREATE TABLE \`${table}\` (user_id INT, id_card VARCHAR(20), id INT PRIMARY KEY, ${filler}, far_target INT COMMENT 'the end')`]);
    await runSql(page, [`INSERT INTO \`${table}\` (user_id, id_card, id, far_target) VALUES (1, 'x', 1, 9)`]);
    await openProject(page, backend.url);
    await openTableTab(page, table);
    await expect(page.locator('[data-testid="results-status"]')).toContainText(/Read 1 rows? in \d+ms/);

    await page.keyboard.press('Control+F12');
    await expect(columnJump(page)).toBeVisible();
    const input = page.getByTestId('column-jump-input');
    await input.fill('id');
    const names = () => page.getByTestId('column-jump-row').evaluateAll((rows) => rows.map((row) => row.getAttribute('data-column-name')));
    await expect.poll(names).toStrictEqual(['id', 'id_card', 'user_id']);
    await input.fill('target');
    await expect(page.getByTestId('column-jump-row')).toHaveCount(1);
    await expect(page.getByTestId('column-jump-row')).toContainText('the end');
    await shoot(page, 'column-jump');

    const scroller = page.getByTestId('grid-scroll');
    expect(await scroller.evaluate((el) => el.scrollLeft)).toBe(0);
    await input.press('Enter');
    await expect(columnJump(page)).toHaveCount(0);
    await expect.poll(() => scroller.evaluate((el) => el.scrollLeft)).toBeGreaterThan(0);
    const header = page.locator('.data-grid-th[data-column-name="far_target"]');
    await expect(header).toBeVisible();
    // The header row follows the scroll on the next frame: wait for it to settle in view.
    await expect
      .poll(async () => {
        const [box, view] = await Promise.all([header.boundingBox(), scroller.boundingBox()]);
        return !!box && !!view && box.x >= view.x && box.x + box.width <= view.x + view.width;
      })
      .toBe(true);
  });

  test('a database opens as another project; a failed opening keeps the palette', async ({ page, backend }) => {
    const gone = `gone_${Date.now().toString(36)}`;
    const saved = await openWithConnection(page, backend.url, `Palette db ${Date.now().toString(36)}`, { recentDatabases: { [gone]: 1 } });
    await page.keyboard.press('Control+O');
    await page.getByTestId('palette-input').fill(saved.name);
    await page.getByTestId('palette-input').press('Enter');
    await expect(page.locator('[data-testid="project-tab"][aria-selected="true"]')).toContainText(testDatabase());
    await startGeneralLog(page);

    // A recent database the server no longer has: the toast tells, the palette stays for another choice.
    await page.keyboard.press('Control+O');
    const input = page.getByTestId('palette-input');
    await input.fill(gone);
    const rows = page.getByTestId('palette-result');
    await expect(rows).toHaveCount(1);
    await expect(rows.first()).toHaveAttribute('data-type', 'database');
    await expect(rows.first()).toContainText(saved.name);
    await input.press('Enter');
    await expect(page.getByTestId('toast').filter({ hasText: gone })).toBeVisible();
    await expect(input).toBeEnabled();
    await expect(palette(page)).toBeVisible();
    await expect(rows).toHaveCount(1);

    // A database the server lists opens as a second project of the same connection.
    await input.fill('performance_sch');
    await expect(rows.first()).toContainText('performance_schema');
    await expect(rows.first()).toHaveAttribute('aria-selected', 'true');
    await input.press('Enter');
    await expect(palette(page)).toHaveCount(0);
    await expect(page.locator('[data-testid="project-tab"][aria-selected="true"]')).toContainText('performance_schema');
    await expect(page.getByTestId('project-tab')).toHaveCount(2);
    const [connects = []] = await runSql(page, [
      "SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log WHERE command_type IN ('Connect', 'Init DB') AND INSTR(CONVERT(argument USING utf8mb4), 'performance_schema') > 0",
    ]);
    expect(connects.length).toBeGreaterThan(0);
  });
});
