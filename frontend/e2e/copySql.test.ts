// Copy as SQL from the grid's row menu against the real backend and MariaDB: the clipboard
// gets the exact statements for a row of hostile names and values, running them on a copy of
// the table gives the same row back, Filter finds the row, and truncated previews are refused.

import type { Page } from '@playwright/test';
import { expect, test } from './backend.ts';
import { cellPoint, openProject, openTableTab } from './tableTabSupport.ts';
import { loggedStatements, runSql, shootLightAndDark, startGeneralLog, uniqueName } from './workspaceSupport.ts';

const NAME = 'O\'Brien \\ "q" `tick` ; DROP TABLE x; --';
const NOTE = "line1\nline2\r\n\ttab \\' \0 end";
const NAME_SQL = "'O''Brien \\\\ \"q\" `tick` ; DROP TABLE x; --'";
const NOTE_SQL = "'line1\nline2\r\n\ttab \\\\'' \\0 end'";
const shoot = (page: Page, name: string) => shootLightAndDark(page, '/tmp/tableview-shots', name);
const hex = (text: string) => Buffer.from(text, 'utf8').toString('hex');

async function rowMenu(page: Page, column: string, displayRow: number, entry: string) {
  const at = await cellPoint(page, column, displayRow);
  await page.mouse.click(at.x, at.y, { button: 'right' });
  await page.getByTestId(`grid-menu-${entry}`).click();
  await expect(page.getByTestId('context-menu')).toHaveCount(0);
}

// Copies finish after the click returns (the host is asked first), so checks poll.
const clipboard = (page: Page) => page.evaluate(() => navigator.clipboard.readText());

/** Fingerprint of row 7 of a table, byte for byte. */
async function fingerprint(page: Page, table: string): Promise<string> {
  const [rows = []] = await runSql(page, [
    `SELECT HEX(CONCAT_WS(0x1F, id, \`na\`\`me\`, \`q'note\`, made, price, ISNULL(nothing))) FROM \`${table}\` WHERE id = 7`,
  ]);
  return String(rows[0]?.[0]);
}

test.describe('copy as SQL', () => {
  test('copies a hostile row as INSERT and UPDATE that rebuild it exactly', async ({ page, backend, context }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: backend.origin });
    await page.setViewportSize({ width: 1440, height: 860 });
    const table = uniqueName('tv', 'copy');
    const copy = `${table}_copy`;

    await openProject(page, backend.url);
    await runSql(page, [
      `CREATE TABLE \`${table}\` (id INT PRIMARY KEY, \`na\`\`me\` VARCHAR(200), \`q'note\` TEXT, made DATETIME, price DECIMAL(10,2), nothing INT NULL)`,
      `INSERT INTO \`${table}\` VALUES (7, X'${hex(NAME)}', X'${hex(NOTE)}', '2024-03-05 07:08:09', 12.50, NULL), (8, 'big', REPEAT('x', 9000), NULL, 1, 2)`,
      `CREATE TABLE \`${copy}\` LIKE \`${table}\``,
    ]);
    await startGeneralLog(page);
    await openTableTab(page, table);
    await expect(page.getByTestId('results-status')).toContainText('Read 2 rows');
    const original = await fingerprint(page, table);

    const columns = '(`id`, `na``me`, `q\'note`, `made`, `price`, `nothing`)';
    const insert = `INSERT INTO \`${table}\` ${columns} VALUES (7, ${NAME_SQL}, ${NOTE_SQL}, '2024-03-05 07:08:09', '12.50', NULL);`;
    await rowMenu(page, 'made', 0, 'copy-insert');
    await expect(page.getByText('Copied', { exact: true })).toBeVisible();
    await expect.poll(() => clipboard(page)).toBe(insert);
    await runSql(page, [(await clipboard(page)).replace(`\`${table}\``, `\`${copy}\``)]);
    expect(await fingerprint(page, copy)).toBe(original);

    const update =
      `UPDATE \`${table}\` SET \`id\` = 7, \`na\`\`me\` = ${NAME_SQL}, \`q'note\` = ${NOTE_SQL}, ` +
      `\`made\` = '2024-03-05 07:08:09', \`price\` = '12.50', \`nothing\` = NULL WHERE \`id\` = 7;`;
    await runSql(page, [`UPDATE \`${copy}\` SET \`na\`\`me\` = 'changed', \`q'note\` = NULL, made = NOW() WHERE id = 7`]);
    expect(await fingerprint(page, copy)).not.toBe(original);
    await rowMenu(page, 'id', 0, 'copy-update-row');
    await expect.poll(() => clipboard(page)).toBe(update);
    await runSql(page, [(await clipboard(page)).replace(`\`${table}\``, `\`${copy}\``)]);
    expect(await fingerprint(page, copy)).toBe(original);

    // A row holding a cut preview is not copied as SQL.
    await rowMenu(page, 'id', 1, 'copy-insert');
    await expect(page.getByText('This selection contains truncated previews.', { exact: false })).toBeVisible();
    await expect.poll(() => clipboard(page)).toBe(update);

    // On a row number the menu has only the row entries; DELETE keys by id.
    const body = await page.getByTestId('grid-scroll').boundingBox();
    if (!body) throw new Error('grid not shown');
    await page.mouse.click(body.x + 20, body.y + 13, { button: 'right' });
    await expect(page.getByTestId('context-menu').getByRole('menuitem')).toHaveText([
      'View row data (Tab)',
      'Copy as INSERT',
      'Copy as UPDATE (selected row)',
      'Copy as DELETE',
    ]);
    await page.getByTestId('grid-menu-copy-delete').click();
    await expect.poll(() => clipboard(page)).toBe(`DELETE FROM \`${table}\` WHERE \`id\` = 7;`);

    // A dragged range: IN over its cells, the row data of the clicked row, then Exclude.
    const top = await cellPoint(page, 'na`me', 0);
    const bottom = await cellPoint(page, 'id', 1);
    await page.mouse.move(top.x, top.y);
    await page.mouse.down();
    await page.mouse.move(bottom.x, bottom.y, { steps: 4 });
    await page.mouse.up();
    await rowMenu(page, 'id', 1, 'copy-in');
    await expect.poll(() => clipboard(page)).toBe(`\`id\` IN (7, 8) AND \`na\`\`me\` IN (${NAME_SQL}, 'big')`);
    // Row 8 holds a cut preview outside the selected columns: UPDATE of the cells is refused too.
    await rowMenu(page, 'id', 0, 'copy-update-cells');
    await expect(page.getByText('This selection contains truncated previews.', { exact: false })).toBeVisible();
    await expect.poll(() => clipboard(page)).toBe(`\`id\` IN (7, 8) AND \`na\`\`me\` IN (${NAME_SQL}, 'big')`);
    await rowMenu(page, 'id', 0, 'view-row');
    await expect(page.getByTestId('row-data-text')).toContainText('"id": 7');
    await page.keyboard.press('Escape');
    await expect(page.getByTestId('row-data-dialog')).toHaveCount(0);

    // Filter by the hostile cell alone: the condition reaches the server intact and finds the row.
    const at = await cellPoint(page, 'na`me', 0);
    await page.mouse.click(at.x, at.y);
    await page.mouse.click(at.x, at.y, { button: 'right' });
    await shoot(page, 'row-menu');
    await page.getByTestId('grid-menu-filter').click();
    const condition = `\`na\`\`me\` = ${NAME_SQL}`;
    await expect(page.getByTestId('where-input')).toHaveValue(condition);
    await expect(page.getByTestId('results-status')).toContainText('Read 1 rows');
    expect(await loggedStatements(page, table)).toContain(`SELECT * FROM \`${process.env.PELLORY_TEST_MYSQL_DATABASE}\`.\`${table}\` WHERE ${condition} LIMIT 200`);
  });
});
