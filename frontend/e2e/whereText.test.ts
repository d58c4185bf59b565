// WHERE texts with comments, read as the server reads them: what the table tab sends for a
// condition ending in a comment, and for a header sort after "5--1" arithmetic.

import { expect, test } from './backend.ts';
import { openProject, openTableTab } from './tableTabSupport.ts';
import { loggedStatements, runSql, startGeneralLog, testDatabase, uniqueName } from './workspaceSupport.ts';

test.describe('WHERE text with comments', () => {
  test('a comment ends its line before the generated clauses', async ({ page, backend }) => {
    const table = uniqueName('wt', 'comment');
    const from = `\`${testDatabase()}\`.\`${table}\``;
    await openProject(page, backend.url);
    await runSql(page, [
      `CREATE TABLE \`${table}\` (id INT PRIMARY KEY, status INT NOT NULL, name VARCHAR(20) NOT NULL)`,
      // 300 rows: a LIMIT swallowed by a comment would read them all.
      `INSERT INTO \`${table}\` SELECT seq, seq % 2, CONCAT('n', 1000 - seq) FROM seq_1_to_300`,
    ]);
    await startGeneralLog(page);
    await openTableTab(page, table);
    const input = page.getByTestId('where-input');
    const status = page.getByTestId('results-status');
    await expect(status).toContainText('Read 200 rows');

    const cases: { filter: string; sent: string; rows: number }[] = [
      { filter: 'id > 0 -- note', sent: `SELECT * FROM ${from} WHERE id > 0 -- note\nLIMIT 200`, rows: 200 },
      // "#" is a comment to the server: the ORDER BY after it is not one.
      { filter: 'status = 1 # ORDER BY id', sent: `SELECT * FROM ${from} WHERE status = 1 # ORDER BY id\nLIMIT 200`, rows: 150 },
      // 295--1 is 295 - (-1).
      { filter: 'id > 295--1', sent: `SELECT * FROM ${from} WHERE id > 295--1 LIMIT 200`, rows: 4 },
    ];
    for (const { filter, sent, rows } of cases) {
      await input.fill(filter);
      // Escape closes the column suggestions, so Enter runs the text as typed.
      await input.press('Escape');
      await input.press('Enter');
      await expect(status).toContainText(`Read ${rows} rows`);
      await expect.poll(() => loggedStatements(page, table)).toContain(sent);
    }
  });

  test('a header sort after 5--1 rewrites the one ORDER BY', async ({ page, backend }) => {
    const table = uniqueName('wt', 'sort');
    const from = `\`${testDatabase()}\`.\`${table}\``;
    await openProject(page, backend.url);
    await runSql(page, [
      `CREATE TABLE \`${table}\` (id INT PRIMARY KEY, name VARCHAR(20) NOT NULL)`,
      `INSERT INTO \`${table}\` VALUES (5, 'e'), (6, 'd'), (7, 'c'), (8, 'b')`,
    ]);
    await startGeneralLog(page);
    await openTableTab(page, table);
    const input = page.getByTestId('where-input');
    await input.fill('id > 5--1 ORDER BY name');
    await input.press('Escape');
    await input.press('Enter');
    await expect.poll(() => loggedStatements(page, table)).toContain(`SELECT * FROM ${from} WHERE id > 5--1 ORDER BY name LIMIT 200`);

    await page.locator('.data-grid-th[data-column-name="id"]').getByTestId('grid-sort-desc').click();
    await expect(input).toHaveValue('id > 5--1 ORDER BY `id` DESC, name');
    await expect
      .poll(() => loggedStatements(page, table))
      .toContain(`SELECT * FROM ${from} WHERE id > 5--1 ORDER BY \`id\` DESC, name LIMIT 200`);
    // 5--1 is 5 - (-1): ids 7 and 8.
    await expect(page.getByTestId('results-status')).toContainText('Read 2 rows');
  });
});
