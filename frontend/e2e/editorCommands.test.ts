// Editor commands and code views in real Chromium against the real backend and the throw-away
// MariaDB of tools/test-servers.sh: a DDL tab shows the server's CREATE text read-only, searches
// it and copies exactly the selected text; the console formats, searches, replaces, checks
// syntax and offers its menu, and what it runs is what reached the server.

import type { Page } from '@playwright/test';
import { formatDialect, mysql } from 'sql-formatter';
import { FORMAT_OPTIONS } from '../src/console/commands/formatSql.ts';
import { expect, test } from './backend.ts';
import { openApp } from './pageApi.ts';
import { loggedStatements, openConsole, openDatabase, replaceEditorText, runSql, shootLightAndDark, testConnection, testDatabase, uniqueName } from './workspaceSupport.ts';

const SHOTS = '/tmp/commands-shots';
const connection = () => testConnection('Commands DB', '1700000000077');

/** Opens the DDL tab of a table, as the sidebar's "View DDL" does; the console's loader fetches the text. */
async function openDdlTab(page: Page, projectId: string, database: string, table: string) {
  await page.evaluate(
    ({ projectId, database, table }) => window.__pellory.workspace.openDdl(projectId, database, table),
    { projectId, database, table },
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

const shoot = (page: Page, name: string) => shootLightAndDark(page, SHOTS, name);

test.describe('code views', () => {
  test.beforeEach(async ({ page }) => {
    await page.setViewportSize({ width: 1400, height: 860 });
  });

  test('a DDL tab shows the CREATE text read-only, searches it and copies the selection', async ({ page, context, backend }) => {
    const pageErrors: string[] = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: backend.origin });
    const database = testDatabase();
    const table = uniqueName('cmd', 'orders');

    await openApp(page, backend.url);
    const [, created] = await runSql(page, [
      `CREATE TABLE \`${table}\` (id INT PRIMARY KEY, customer_id INT NOT NULL, note VARCHAR(40) DEFAULT 'it''s', total DECIMAL(10,2), KEY idx_customer (customer_id), KEY idx_customer_total (customer_id, total))`,
      `SHOW CREATE TABLE \`${table}\``,
    ]);
    const ddl = String(created?.[0]?.[1] ?? '');
    expect(ddl).toContain(`CREATE TABLE \`${table}\``);

    const projectId = await openDatabase(page, backend.url, connection(), database);
    await openDdlTab(page, projectId, database, table);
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

    // A table that is not there: the loader's error in the error style, no code view.
    await openDdlTab(page, projectId, database, `${table}_missing`);
    await expect(page.getByTestId('ddl-status')).toHaveClass(/\berror\b/);
    await expect(page.getByTestId('ddl-status')).toContainText(`${table}_missing`);
    await expect(page.getByTestId('ddl-code')).toHaveCount(0);
    expect(pageErrors).toStrictEqual([]);
  });
});

const consoleLine = (page: Page, index: number) => page.locator('.console-editor .cm-line').nth(index);

async function consoleText(page: Page): Promise<string> {
  return page.locator('.console-editor .cm-content').evaluate((content) =>
    [...content.querySelectorAll('.cm-line')].map((line) => line.textContent ?? '').join('\n'),
  );
}

const setConsoleText = (page: Page, text: string) =>
  replaceEditorText(page, text, { editor: page.locator('.console-editor .cm-content') });

const formatted = (sql: string) => formatDialect(sql, { dialect: mysql, ...FORMAT_OPTIONS });

test.describe('console commands', () => {
  test.beforeEach(async ({ page }) => {
    await page.setViewportSize({ width: 1400, height: 860 });
  });

  test('formats a selection in place, keeps it selected, and Run sends exactly that text', async ({ page, backend }) => {
    const tag = uniqueName('cmd', 'fmt');
    await openConsole(page, backend.url, connection());
    const first = `SELECT 1 AS keep_${tag};`;
    const second = `select id,name from (select 1 as id, '${tag}' as name) t where id=1 and name='${tag}'`;
    await setConsoleText(page, `${first}\n${second};`);

    // Select the second statement without its semicolon and format it.
    await consoleLine(page, 1).click();
    await page.keyboard.press('End');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Shift+Home');
    await page.keyboard.press('Control+Alt+l');
    const pretty = formatted(second);
    expect(pretty.split('\n').length).toBeGreaterThan(3);
    await expect.poll(() => consoleText(page)).toBe(`${first}\n${pretty};`);

    // The formatted text is still the selection: Run sends it, not the statement under the caret.
    await page.keyboard.press('Control+Enter');
    await expect(page.getByTestId('data-grid')).toContainText(tag);
    const logged = await loggedStatements(page, tag);
    expect(logged).toHaveLength(1);
    expect(logged[0]?.startsWith(pretty)).toBe(true);
    expect(logged[0]?.slice(pretty.length)).toMatch(/^\s*LIMIT \d+$/);

    // With nothing selected the whole document is formatted.
    await consoleLine(page, 0).click();
    await page.keyboard.press('Control+Alt+l');
    await expect.poll(() => consoleText(page)).toBe(formatted(`${first}\n${pretty};`));
  });

  test('search and replace, select all occurrences, the syntax check and the context menu', async ({ page, context, backend }) => {
    const pageErrors: string[] = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: backend.origin });
    await openConsole(page, backend.url, connection());
    const text = 'select foo, bar from foo_table where foo > 1 and Foo < 9;';
    await setConsoleText(page, text);
    const editor = page.locator('.console-editor');

    // Find with the selection as the search text; the replace row comes with Mod+R.
    await consoleLine(page, 0).click();
    await page.keyboard.press('Home');
    for (let i = 0; i < 7; i++) await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Shift+ArrowRight');
    await page.keyboard.press('Shift+ArrowRight');
    await page.keyboard.press('Shift+ArrowRight');
    await page.keyboard.press('Control+f');
    const panel = editor.getByTestId('editor-search-panel');
    await expect(panel).toBeVisible();
    await expect(panel.getByTestId('search-find-input')).toHaveValue('foo');
    await expect(panel.getByTestId('search-counter')).toHaveText(`1/${occurrences(text, 'foo')}`);
    await expect(panel.getByTestId('search-replace-input')).toBeHidden();
    await panel.getByTestId('search-toggle-replace').hover();
    await expect(panel.getByTestId('search-toggle-replace')).toHaveAttribute('title', 'Expand replace');
    await page.keyboard.press('Control+r');
    await expect(panel.getByTestId('search-replace-input')).toBeFocused();
    await expect(panel.getByTestId('search-toggle-replace')).toHaveAttribute('title', 'Collapse replace');
    await shoot(page, 'console-replace');

    await panel.getByTestId('search-match-case').click();
    await expect(panel.getByTestId('search-counter')).toHaveText(`1/${text.split('foo').length - 1}`);
    await panel.getByTestId('search-replace-input').fill('qux');
    await panel.getByTestId('search-replace-all').click();
    const replaced = text.replaceAll('foo', 'qux');
    await expect.poll(() => consoleText(page)).toBe(replaced);
    await expect(panel.getByTestId('search-counter')).toHaveText('No matches');
    await panel.getByTestId('search-replace-input').press('Escape');
    await expect(panel).toBeHidden();
    await expect(page.locator('.console-editor .cm-content')).toBeFocused();

    // Select all occurrences, then typing replaces each of them.
    await setConsoleText(page, 'ab + ab - Ab * ab');
    await page.keyboard.press('Home');
    await page.keyboard.press('Shift+ArrowRight');
    await page.keyboard.press('Shift+ArrowRight');
    await page.keyboard.press('Control+Shift+G');
    await page.keyboard.type('zz');
    await expect.poll(() => consoleText(page)).toBe('zz + zz - Ab * zz');

    // The syntax check marks the broken spot; a fix clears it.
    await setConsoleText(page, 'SELECT 1;\nSELEC 2;');
    await expect(editor.locator('.cm-lintRange-error')).toHaveCount(1);
    await expect(editor.locator('.cm-lintRange-error')).toHaveText('SELEC');
    await consoleLine(page, 1).click();
    await page.keyboard.press('Home');
    await page.keyboard.insertText('SELECT 3 + ');
    await expect(editor.locator('.cm-lintRange-error')).toHaveCount(1);
    await setConsoleText(page, 'SELECT 1;\nSELECT 2;');
    await expect(editor.locator('.cm-lintRange-error')).toHaveCount(0);

    // The context menu: entries and shortcuts for the state of the editor.
    await consoleLine(page, 1).click();
    await consoleLine(page, 1).click({ button: 'right' });
    const menu = page.getByTestId('context-menu');
    await expect(menu.getByRole('menuitem')).toHaveText([
      'CutCtrl+X',
      'CopyCtrl+C',
      'PasteCtrl+V',
      'Format documentCtrl+Alt+L',
      'FindCtrl+F',
      'ReplaceCtrl+R',
      'Select allCtrl+A',
      'Save scriptCtrl+S',
    ]);
    await expect(menu.getByTestId('editor-menu-cut')).toBeDisabled();
    await expect(menu.getByTestId('editor-menu-copy')).toBeDisabled();
    await menu.getByTestId('editor-menu-select-all').click();
    await consoleLine(page, 0).click({ button: 'right' });
    await expect(menu.getByTestId('editor-menu-format')).toHaveText(/^Format selection/);
    await shoot(page, 'console-menu');
    await page.evaluate(() => navigator.clipboard.writeText('before'));
    await menu.getByTestId('editor-menu-copy').click();
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe('SELECT 1;\nSELECT 2;');

    // Cut empties the editor into the clipboard; paste puts text at the caret.
    await consoleLine(page, 0).click({ button: 'right' });
    await menu.getByTestId('editor-menu-cut').click();
    await expect.poll(() => consoleText(page)).toBe('');
    await page.evaluate(() => navigator.clipboard.writeText('SELECT 42 AS pasted'));
    await consoleLine(page, 0).click({ button: 'right' });
    await menu.getByTestId('editor-menu-paste').click();
    await expect.poll(() => consoleText(page)).toBe('SELECT 42 AS pasted');
    await page.keyboard.insertText(';');
    await expect.poll(() => consoleText(page)).toBe('SELECT 42 AS pasted;');
    expect(pageErrors).toStrictEqual([]);
  });
});
