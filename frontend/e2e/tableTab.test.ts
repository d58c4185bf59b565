// The table tab against the real backend and MariaDB: what the server receives for the first
// page, a typed WHERE condition, a header sort, the row count and a time shortcut, and the
// condition remembered across closing the tab and reloading the app.

import { expect, test } from './backend.ts';
import type { Page } from '@playwright/test';
import { closeTableTab, openProject, openTableTab, projectId } from './tableTabSupport.ts';
import { loggedStatements, runSql, shootLightAndDark, startGeneralLog, testDatabase, uniqueName } from './workspaceSupport.ts';

const shoot = (page: Page, name: string) => shootLightAndDark(page, '/tmp/tableview-shots', name);

test.describe('table tab', () => {
  test.beforeEach(async ({ page }) => {
    await page.setViewportSize({ width: 1440, height: 860 });
  });

  test('filters, sorts and counts with the exact SQL, and remembers the condition', async ({ page, backend }) => {
    const pageErrors: string[] = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
    const table = uniqueName('tv', 'filter');
    const from = `\`${testDatabase()}\`.\`${table}\``;

    await openProject(page, backend.url);
    await runSql(page, [
      `CREATE TABLE \`${table}\` (id INT PRIMARY KEY, name VARCHAR(40) NOT NULL COMMENT 'who', created_at DATETIME NULL)`,
      `INSERT INTO \`${table}\` VALUES (1, 'delta', NOW()), (2, 'alpha', NOW()), (3, 'echo', NOW() - INTERVAL 2 DAY), (4, 'bravo', NOW()), (5, 'charlie', NULL)`,
    ]);
    await startGeneralLog(page);

    await openTableTab(page, table);
    const status = page.getByTestId('results-status');
    // The backend sends each statement without its closing semicolon.
    await expect(status).toContainText(/Read 5 rows in \d+ms/);
    // The general log table can show a statement a moment after its answer is on screen.
    await expect.poll(() => loggedStatements(page, table)).toEqual(
      expect.arrayContaining([`SELECT * FROM ${from} LIMIT 200`, `SHOW FULL COLUMNS FROM ${from}`]),
    );
    // The column lookup becomes the header tooltip.
    await expect(page.locator(`.data-grid-th[data-column-name="name"] .data-grid-th-name`)).toHaveAttribute(
      'title',
      "varchar(40) NOT NULL COMMENT 'who'",
    );

    // A typed prefix and Enter takes the suggestion; quotes come in pairs; the second Enter runs.
    const input = page.getByTestId('where-input');
    await expect(input).toBeFocused();
    await input.pressSequentially('na');
    await expect(page.getByTestId('where-suggestions')).toContainText('name');
    await input.press('Enter');
    await expect(input).toHaveValue('name');
    await input.pressSequentially(" <> 'alpha' AND id > 2");
    await expect(input).toHaveValue("name <> 'alpha' AND id > 2");
    await input.press('Enter');
    const condition = "name <> 'alpha' AND id > 2";
    await expect(status).toContainText(/Read 3 rows in \d+ms/);
    await expect.poll(() => loggedStatements(page, table)).toContain(`SELECT * FROM ${from} WHERE ${condition} LIMIT 200`);

    // A header sort rewrites the filter's ORDER BY and re-queries.
    await page.locator('.data-grid-th[data-column-name="name"]').getByTestId('grid-sort-desc').click();
    await expect(input).toHaveValue(`${condition} ORDER BY \`name\` DESC`);
    await expect.poll(() => loggedStatements(page, table)).toContain(`SELECT * FROM ${from} WHERE ${condition} ORDER BY \`name\` DESC LIMIT 200`);
    await page.locator('.data-grid-th[data-column-name="name"]').getByTestId('grid-sort-desc').click();
    await expect(input).toHaveValue(condition);

    // The count uses only the WHERE part.
    await page.getByTestId('results-count').click();
    await expect(page.getByTestId('results-count')).toHaveText('Total 3');
    // The label may already read the total of a short page; the count statement follows the click.
    await expect.poll(() => loggedStatements(page, table)).toContain(`SELECT COUNT(*) AS total FROM ${from} WHERE ${condition}`);
    await shoot(page, 'table-tab');

    // Remembered in the store, and offered again after closing the tab and after a reload.
    const stored = await page.evaluate((id) => window.__pellory.StorageService.LoadWhereFilterHistory(id), projectId());
    expect(stored.filter((entry) => entry.tableName === table).map((entry) => entry.conditionText)).toStrictEqual([condition]);
    for (const reopen of ['tab', 'app'] as const) {
      if (reopen === 'tab') await closeTableTab(page, table);
      else await openProject(page, backend.url);
      await openTableTab(page, table);
      await expect(input).toHaveValue('');
      await page.getByTestId('where-history-button').click();
      await expect(page.getByTestId('where-history-entry')).toHaveText([condition]);
    }
    await page.getByTestId('where-history-entry').getByText(condition).click();
    await expect(input).toHaveValue(condition);

    // A time shortcut adds its condition on the creation-time column and runs at once.
    await page.getByTestId('where-history-button').click();
    await expect(page.getByTestId('where-history')).toContainText('Time shortcuts: created_at');
    await shoot(page, 'where-history');
    await page.getByTestId('where-time-today').click();
    const today = `(${condition}) AND \`created_at\` >= CURDATE()`;
    await expect(input).toHaveValue(today);
    await expect(status).toContainText(/Read 1 rows in \d+ms/);
    await expect.poll(() => loggedStatements(page, table)).toContain(`SELECT * FROM ${from} WHERE ${today} LIMIT 200`);
    expect(pageErrors).toStrictEqual([]);
  });

  test('grows into an editor for long conditions, forgets entries and stops a slow query', async ({ page, backend }) => {
    const table = uniqueName('tv', 'edit');
    await openProject(page, backend.url);
    await runSql(page, [
      `CREATE TABLE \`${table}\` (id INT PRIMARY KEY, label VARCHAR(20))`,
      `INSERT INTO \`${table}\` VALUES (1, 'a'), (2, 'b'), (3, 'c')`,
    ]);
    await openTableTab(page, table);
    const input = page.getByTestId('where-input');
    await expect(page.getByTestId('results-status')).toContainText('Read 3 rows');

    // Escape closes the suggestions, so Enter runs the text as typed.
    await input.pressSequentially('id = 1 OR la');
    await expect(page.getByTestId('where-suggestions')).toHaveText(/label/);
    await input.press('Escape');
    await expect(page.getByTestId('where-suggestions')).toHaveCount(0);
    await input.pressSequentially("bel IN ('b', 'c')");
    await input.press('Enter');
    await expect(page.getByTestId('results-status')).toContainText('Read 3 rows');

    // A condition wider than the field opens the editor over it; leaving it closes it.
    const long = ` AND label <> '${'z'.repeat(160)}'`;
    // Keys keep flowing into the editor once it takes over from the field.
    await input.press('End');
    await input.pressSequentially(long);
    const editor = page.getByTestId('where-editor');
    await expect(editor).toBeVisible();
    await expect(editor).toBeFocused();
    await expect(editor).toHaveValue(`id = 1 OR label IN ('b', 'c')${long}`);
    // Three lines of text: taller than the least height, far from the most.
    const box = await editor.boundingBox();
    expect(box?.height).toBeGreaterThan(56);
    expect(box?.height).toBeLessThan(120);
    await shoot(page, 'where-editor');
    await page.mouse.click(900, 700);
    await expect(editor).toHaveCount(0);
    await expect(input).toHaveValue(`id = 1 OR label IN ('b', 'c')${long}`);

    // Deleting a remembered condition removes it from the list and from the store.
    await page.getByTestId('where-history-button').click();
    await expect(page.getByTestId('where-history-entry')).toHaveText(["id = 1 OR label IN ('b', 'c')"]);
    await page.getByTestId('where-history-entry').getByRole('button', { name: 'Delete' }).click();
    await expect(page.getByTestId('where-history')).toContainText('0 WHERE · run a filter to populate');
    await expect
      .poll(() => page.evaluate((id) => window.__pellory.StorageService.LoadWhereFilterHistory(id), projectId()))
      .toStrictEqual([]);
    await page.mouse.click(5, 700);
    await expect(page.getByTestId('where-history')).toHaveCount(0);

    // Stop cancels the running SELECT on the server.
    await page.getByTestId('where-clear').click();
    await expect(input).toHaveValue('');
    await expect(input).toBeFocused();
    await input.pressSequentially('SLEEP(3) = 0');
    await expect(input).toHaveValue('SLEEP(3) = 0');
    await input.press('Enter');
    const run = page.getByTestId('where-run');
    await expect(run).toHaveClass(/\bstop\b/);
    const running = async () => {
      const [rows = []] = await runSql(page, [
        "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE 'SELECT * FROM%SLEEP(3)%'",
      ]);
      return Number(rows[0]?.[0]);
    };
    await expect.poll(running).toBe(1);
    await run.click();
    await expect(page.getByTestId('results-status')).toContainText('Stopped by user');
    await expect(run).not.toHaveClass(/\bstop\b/);
    await expect.poll(running).toBe(0);
  });
});
