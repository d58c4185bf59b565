// Copy for AI against the real backend and MariaDB: the dialog opened on a table tab, a second
// table picked through an @mention, and the exact Markdown text with both CREATE statements
// that reaches the clipboard.

import type { Page } from '@playwright/test';
import { expect, test } from './backend.ts';
import { openApp } from './pageApi.ts';
import { openProject, openTableTab } from './tableTabSupport.ts';
import { loggedStatements, runSql, shootLightAndDark, startGeneralLog, testDatabase, uniqueName } from './workspaceSupport.ts';

const SHOTS = '/tmp/aichart-shots';
const PREAMBLE =
  '根据下列需求与表结构，给出可用的 MySQL。\n回答要简洁清晰：\n- 以可运行的 SQL 为主体（用 sql 代码块）\n- 最多一两句必要说明；不要复述表结构，不要长篇步骤，不要罗列无关备选方案';

// Copies finish after the click returns (the host is asked first), so checks poll.
const clipboard = (page: Page) => page.evaluate(() => navigator.clipboard.readText());
const prompt = (page: Page) => page.getByTestId('ai-prompt');
const chips = (page: Page) => page.getByTestId('ai-chips').locator('.ai-chip');

async function createStatement(page: Page, table: string): Promise<string> {
  const [rows = []] = await runSql(page, [`SHOW CREATE TABLE \`${table}\``]);
  return String(rows[0]?.[1]);
}

const shoot = (page: Page, name: string) => shootLightAndDark(page, SHOTS, name);

test('copies a prompt with two mentioned tables and their CREATE statements', async ({ page, backend, context }) => {
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: backend.origin });
  await page.setViewportSize({ width: 1440, height: 900 });
  const base = uniqueName('tv', 'ai');
  const orders = `${base}_orders`;
  const users = `${base}_users`;
  await openApp(page, backend.url);
  await runSql(page, [
    `CREATE TABLE \`${users}\` (id INT PRIMARY KEY, name VARCHAR(40) NOT NULL COMMENT 'display name')`,
    `CREATE TABLE \`${orders}\` (id INT PRIMARY KEY, user_id INT, amount DECIMAL(10,2), made DATETIME, KEY by_user (user_id))`,
  ]);
  await openProject(page, backend.url);
  await startGeneralLog(page);
  await openTableTab(page, orders);

  // Opened on the orders tab: the draft starts from that table.
  await page.getByRole('button', { name: 'Copy for AI' }).click();
  await expect(page.getByTestId('copy-for-ai-dialog')).toBeVisible();
  await expect(prompt(page)).toHaveValue(`@${orders} `);
  await expect(prompt(page)).toBeFocused();
  await expect(chips(page)).toHaveText([`@${orders}`]);

  // An e-mail address is no mention; "@" + part of a name lists the tables containing it.
  await page.keyboard.type('sum amount for me@ex');
  await expect(page.getByTestId('ai-mention-list')).toHaveCount(0);
  await page.keyboard.type(` per user of @${base.slice(3)}_us`);
  await expect(page.getByTestId('ai-mention-list').getByRole('option')).toHaveText([`@${users}`]);
  await shoot(page, 'copy-for-ai');
  await page.keyboard.press('Enter');
  await page.keyboard.type('by day');
  await expect(prompt(page)).toHaveValue(`@${orders} sum amount for me@ex per user of @${users} by day`);
  await expect(chips(page)).toHaveText([`@${orders}`, `@${users}`]);

  // A build that names no chat pages offers every assistant at its public one.
  await expect(page.locator('.ai-target')).toHaveText(['Doubao', 'Kimi', 'Qwen', 'DeepSeek', 'ChatGPT', 'Claude']);
  await page.getByTestId('ai-copy').click();
  await expect(page.getByText('Copied for AI', { exact: true })).toBeVisible();
  const ddl = (table: string, text: string) => `### ${table}\n\`\`\`sql\n${text.trim()}\n\`\`\``;
  const expected = [
    PREAMBLE,
    `## 需求\n${orders} sum amount for me@ex per user of ${users} by day`,
    `## 表结构\n${ddl(orders, await createStatement(page, orders))}\n\n${ddl(users, await createStatement(page, users))}`,
  ].join('\n\n');
  await expect.poll(() => clipboard(page)).toBe(expected);
  const logged = await loggedStatements(page, `SHOW CREATE TABLE \`${testDatabase()}\`.\`${base}`);
  expect(logged.map((sql) => sql.replace(/^\/\* pellory:full-cells \*\/ /, ''))).toEqual(
    expect.arrayContaining([orders, users].map((table) => `SHOW CREATE TABLE \`${testDatabase()}\`.\`${table}\``)),
  );

  // Escape minimises to the chip; the chip brings the draft back.
  await page.keyboard.press('Escape');
  await expect(page.getByTestId('copy-for-ai-dialog')).toHaveCount(0);
  await page.getByTestId('ai-resume').click();
  await expect(prompt(page)).toHaveValue(`@${orders} sum amount for me@ex per user of @${users} by day`);

  // Removing the chips takes the mentions out of the prompt; an empty draft copies nothing.
  await chips(page).filter({ hasText: orders }).getByRole('button').click();
  await expect(prompt(page)).toHaveValue(`sum amount for me@ex per user of @${users} by day`);
  await chips(page).getByRole('button').click();
  await expect(prompt(page)).toHaveValue('sum amount for me@ex per user of by day');
  await prompt(page).fill('');
  await page.evaluate(() => navigator.clipboard.writeText('untouched'));
  await page.getByTestId('ai-copy').click();
  await expect(page.getByTestId('ai-error')).toHaveText('Write a prompt, or @ at least one table');
  await expect.poll(() => clipboard(page)).toBe('untouched');

  // Close drops the draft: opening again starts from the table tab.
  await page.getByTestId('ai-close').click();
  await page.getByRole('button', { name: 'Copy for AI' }).click();
  await expect(prompt(page)).toHaveValue(`@${orders} `);
});
