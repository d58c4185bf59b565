// Generated SQL against the real backend and MariaDB: row statements keyed by the table's own
// key, binary values copied byte for byte, NULL cells as IS NULL, keyword column names quoted,
// and time shortcuts that leave calls and quoted text alone. Checked on the clipboard and by
// running the copied text on the server.

import type { Page } from '@playwright/test';
import { expect, test } from './backend.ts';
import { cellPoint, openProject, openTableTab } from './tableTabSupport.ts';
import { loggedStatements, runSql, shootLightAndDark, startGeneralLog, testDatabase, uniqueName } from './workspaceSupport.ts';

/** Opens the menu on a cell; `select` first makes that cell the whole range. */
async function cellMenu(page: Page, column: string, displayRow: number, entry: string, select = true) {
  const at = await cellPoint(page, column, displayRow);
  if (select) await page.mouse.click(at.x, at.y);
  await page.mouse.click(at.x, at.y, { button: 'right' });
  await page.getByTestId(`grid-menu-${entry}`).click();
  await expect(page.getByTestId('context-menu')).toHaveCount(0);
}

async function selectColumnCells(page: Page, column: string, fromRow: number, toRow: number) {
  const top = await cellPoint(page, column, fromRow);
  const bottom = await cellPoint(page, column, toRow);
  await page.mouse.move(top.x, top.y);
  await page.mouse.down();
  await page.mouse.move(bottom.x, bottom.y, { steps: 4 });
  await page.mouse.up();
}

const clipboard = (page: Page) => page.evaluate(() => navigator.clipboard.readText());

async function rowsOf(page: Page, sql: string): Promise<string[]> {
  const [rows = []] = await runSql(page, [sql]);
  return rows.map((row) => row.map(String).join('|'));
}

test.describe('generated SQL', () => {
  test.beforeEach(async ({ page, backend, context }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: backend.origin });
    await page.setViewportSize({ width: 1440, height: 860 });
    await openProject(page, backend.url);
  });

  test('row statements use the primary key, else a unique key, else all columns with LIMIT 1', async ({ page }) => {
    const keyed = uniqueName('ck', 'pk');
    const unique = uniqueName('ck', 'uni');
    const bare = uniqueName('ck', 'bare');
    await runSql(page, [
      // The key is not the first column, and the first column repeats.
      `CREATE TABLE \`${keyed}\` (name VARCHAR(10), \`dec\` INT, user_id INT PRIMARY KEY)`,
      `INSERT INTO \`${keyed}\` VALUES ('dup', 1, 10), ('dup', 2, 20)`,
      `CREATE TABLE \`${unique}\` (name VARCHAR(10), code CHAR(3) NOT NULL UNIQUE)`,
      `INSERT INTO \`${unique}\` VALUES ('dup', 'c1'), ('dup', 'c2')`,
      `CREATE TABLE \`${bare}\` (name VARCHAR(10), n INT)`,
      `INSERT INTO \`${bare}\` VALUES ('dup', 1), ('dup', 1)`,
    ]);
    const cases = [
      { table: keyed, text: `DELETE FROM \`${keyed}\` WHERE \`user_id\` = 10;`, left: ['dup|2|20'], toast: 'Copied' },
      { table: unique, text: `DELETE FROM \`${unique}\` WHERE \`code\` = 'c1';`, left: ['dup|c2'], toast: 'Copied' },
      {
        table: bare,
        text: `DELETE FROM \`${bare}\` WHERE \`name\` = 'dup' AND \`n\` = 1 LIMIT 1;`,
        left: ['dup|1'],
        toast: 'No primary or unique key is known',
      },
    ];
    for (const { table, text, left, toast } of cases) {
      await openTableTab(page, table);
      await expect(page.getByTestId('results-status')).toContainText('Read 2 rows');
      await cellMenu(page, 'name', 0, 'copy-delete');
      await expect(page.getByText(toast, { exact: toast === 'Copied' })).toBeVisible();
      if (table === bare) await shootLightAndDark(page, '/tmp/tableview-shots', 'copy-by-all-columns');
      await expect.poll(() => clipboard(page)).toBe(text);
      await runSql(page, [await clipboard(page)]);
      expect(await rowsOf(page, `SELECT * FROM \`${table}\``)).toStrictEqual(left);
    }

    // A column named like a keyword is quoted in a filter, so the condition runs (the grid still
    // shows the deleted row first).
    await openTableTab(page, keyed);
    await startGeneralLog(page);
    await cellMenu(page, 'dec', 1, 'filter');
    await expect(page.getByTestId('where-input')).toHaveValue('`dec` = 2');
    await expect(page.getByTestId('results-status')).toContainText('Read 1 rows');
    await expect
      .poll(() => loggedStatements(page, keyed))
      .toContain(`SELECT * FROM \`${testDatabase()}\`.\`${keyed}\` WHERE \`dec\` = 2 LIMIT 200`);
  });

  test('binary and bit values are copied byte for byte; NULL cells give IS NULL', async ({ page }) => {
    const table = uniqueName('ck', 'bin');
    const copy = `${table}_copy`;
    const loose = uniqueName('ck', 'loose');
    await runSql(page, [
      `CREATE TABLE \`${table}\` (id INT PRIMARY KEY, bytes VARBINARY(8), flags BIT(8), note VARCHAR(5))`,
      `INSERT INTO \`${table}\` VALUES (1, X'00FF3C', b'11111111', 'a'), (2, X'41', b'101', NULL)`,
      `CREATE TABLE \`${copy}\` LIKE \`${table}\``,
      `CREATE TABLE \`${loose}\` (bytes VARBINARY(8))`,
      `INSERT INTO \`${loose}\` VALUES (X'00FF3C')`,
    ]);
    await openTableTab(page, table);
    await expect(page.getByTestId('results-status')).toContainText('Read 2 rows');

    // The grid shows 00 FF 3C with a replacement character; the copy fetches the exact bytes.
    await cellMenu(page, 'note', 0, 'copy-insert');
    await expect
      .poll(() => clipboard(page))
      .toBe(`INSERT INTO \`${table}\` (\`id\`, \`bytes\`, \`flags\`, \`note\`) VALUES (1, X'00FF3C', b'11111111', 'a');`);
    await runSql(page, [(await clipboard(page)).replace(`\`${table}\``, `\`${copy}\``)]);
    const bytesOf = (name: string) => rowsOf(page, `SELECT id, HEX(bytes), HEX(flags), note FROM \`${name}\` ORDER BY id`);
    expect(await bytesOf(copy)).toStrictEqual(['1|00FF3C|FF|a']);

    await cellMenu(page, 'id', 1, 'copy-update-row');
    await expect
      .poll(() => clipboard(page))
      .toBe(`UPDATE \`${table}\` SET \`id\` = 2, \`bytes\` = X'41', \`flags\` = b'101', \`note\` = NULL WHERE \`id\` = 2;`);

    // IN over the binary column and over a column with a NULL cell.
    await selectColumnCells(page, 'bytes', 0, 1);
    await cellMenu(page, 'bytes', 1, 'copy-in', false);
    await expect.poll(() => clipboard(page)).toBe("`bytes` IN (X'00FF3C', X'41')");
    await selectColumnCells(page, 'note', 0, 1);
    await cellMenu(page, 'note', 1, 'copy-in', false);
    await expect.poll(() => clipboard(page)).toBe("(`note` IN ('a') OR `note` IS NULL)");

    // Filter on the binary cell finds its row on the server.
    await startGeneralLog(page);
    await cellMenu(page, 'bytes', 0, 'filter');
    await expect(page.getByTestId('where-input')).toHaveValue("`bytes` = X'00FF3C'");
    await expect(page.getByTestId('results-status')).toContainText('Read 1 rows');
    await expect.poll(() => loggedStatements(page, "X'00FF3C'")).toContain(
      `SELECT * FROM \`${testDatabase()}\`.\`${table}\` WHERE \`bytes\` = X'00FF3C' LIMIT 200`,
    );

    // Without a key the exact bytes cannot be read back: the copy is refused, nothing changes.
    await page.evaluate(() => navigator.clipboard.writeText('untouched'));
    await openTableTab(page, loose);
    await expect(page.getByTestId('results-status')).toContainText('Read 1 rows');
    await cellMenu(page, 'bytes', 0, 'copy-insert');
    await expect(page.getByText('This selection holds binary values', { exact: false })).toBeVisible();
    await shootLightAndDark(page, '/tmp/tableview-shots', 'copy-binary-refused');
    expect(await clipboard(page)).toBe('untouched');
  });

  test('time shortcuts replace only their own condition', async ({ page }) => {
    const table = uniqueName('ck', 'time');
    const from = `\`${testDatabase()}\`.\`${table}\``;
    await runSql(page, [
      `CREATE TABLE \`${table}\` (id INT PRIMARY KEY, name VARCHAR(10), created_at DATETIME)`,
      `INSERT INTO \`${table}\` VALUES (1, 'f()', NOW()), (2, 'f()', NOW() - INTERVAL 1 DAY), (3, 'g', NOW() - INTERVAL 3 DAY)`,
    ]);
    await startGeneralLog(page);
    await openTableTab(page, table);
    const input = page.getByTestId('where-input');
    await input.fill("created_at <= NOW() AND name = 'f()'");
    await input.press('Escape');
    await input.press('Enter');
    await expect(page.getByTestId('results-status')).toContainText('Read 2 rows');

    const kept = "(created_at <= NOW() AND name = 'f()')";
    const steps = [
      { id: 'today', condition: `${kept} AND \`created_at\` >= CURDATE()`, rows: 1 },
      { id: 'yesterday', condition: `${kept} AND (\`created_at\` >= DATE_SUB(CURDATE(), INTERVAL 1 DAY) AND \`created_at\` < CURDATE())`, rows: 1 },
      { id: '7d', condition: `${kept} AND \`created_at\` >= DATE_SUB(NOW(), INTERVAL 7 DAY)`, rows: 2 },
    ];
    for (const { id, condition, rows } of steps) {
      await page.getByTestId('where-history-button').click();
      await page.getByTestId(`where-time-${id}`).click();
      await expect(input).toHaveValue(condition);
      await expect(page.getByTestId('results-status')).toContainText(`Read ${rows} rows`);
      await expect.poll(() => loggedStatements(page, table)).toContain(`SELECT * FROM ${from} WHERE ${condition} LIMIT 200`);
    }
  });
});
