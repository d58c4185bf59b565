// Nothing typed is lost: consoles, table tabs and which tab was active come back after the
// backend is killed, after a page reload, and closed consoles reopen from "Recently closed".

import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect, requireEnv, startBackend, test, type Backend } from './backend.ts';
import { openApp } from './pageApi.ts';
import {
  activeProjectTab,
  connectionRow,
  loggedStatements,
  openFromTree,
  projectIdOf,
  runSql,
  saveConnections,
  startGeneralLog,
  testConnection,
  testDatabase,
  uniqueName,
} from './workspaceSupport.ts';

const editor = (page: Page) => page.locator('.console-editor .cm-content');
const workspaceTab = (page: Page, name: string) => page.getByTestId('workspace-tab').filter({ hasText: name });
const projectTab = (page: Page, label: string) => page.getByTestId('project-tab').filter({ hasText: label });

/** The console text of each open tab of a project as the page holds it. */
async function consoleTexts(page: Page, projectId: string): Promise<Record<string, string>> {
  return page.evaluate((id) => {
    const tabs = window.__pellory.workspace.tabs.get(id).getState().tabs;
    return Object.fromEntries(tabs.filter((tab) => tab.type === 'script').map((tab) => [tab.name, tab.query]));
  }, projectId);
}

/** What the store file holds for the project's open tabs, read beside the running backend. */
function storedStates(dataDir: string, projectId: string): string {
  try {
    return execFileSync(
      'sqlite3',
      ['-readonly', join(dataDir, 'pellory.db'), `SELECT group_concat(state_json, char(10)) FROM workspace_tabs WHERE project_id = '${projectId.replaceAll("'", "''")}'`],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] },
    );
  } catch {
    return ''; // the store may be in the middle of a write: look again
  }
}

async function waitUntilStored(dataDir: string, projectId: string, texts: string[]): Promise<void> {
  await expect.poll(() => texts.every((text) => storedStates(dataDir, projectId).includes(JSON.stringify(text).slice(1, -1))), { timeout: 15_000 }).toBe(true);
}

test.describe('drafts and restored tabs', () => {
  let dataDir = '';
  let backends: Backend[] = [];
  const start = async () => {
    const backend = await startBackend(requireEnv('PELLORY_TEST_HOST_BIN'), { dataDir });
    backends.push(backend);
    return backend;
  };

  test.beforeEach(() => {
    dataDir = mkdtempSync(join(tmpdir(), 'pellory-drafts-'));
    backends = [];
  });
  test.afterEach(async () => {
    for (const backend of backends) await backend.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });

  test('two workspaces come back after kill -9: texts, carets, the WHERE text, the tabs and the active ones', async ({ browser }) => {
    const table = uniqueName('drafts');
    const first = testConnection('Drafts one', uniqueName('c1'), { dbname: testDatabase() });
    const second = testConnection('Drafts two', uniqueName('c2'), { dbname: testDatabase() });
    const firstId = projectIdOf(first, testDatabase());
    const secondId = projectIdOf(second, testDatabase());

    const before = await start();
    const page = await browser.newPage();
    await openApp(page, before.url);
    // On before the restart: the restored table tab loads as soon as the page starts.
    await startGeneralLog(page);
    await runSql(page, [`CREATE TABLE ${table} (id INT PRIMARY KEY, label VARCHAR(20))`, `INSERT INTO ${table} VALUES (1, 'one'), (2, 'two'), (3, 'three')`]);
    await saveConnections(page, [first, second]);
    await openApp(page, before.url);

    // Workspace one: two consoles, the caret left inside the first line of each.
    await openFromTree(page, first.name, testDatabase());
    await page.keyboard.press('Control+t');
    await expect(editor(page)).toBeFocused();
    await page.keyboard.insertText('SELECT 11 AS first_console;\nSELECT 12;');
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Control+t');
    await expect(workspaceTab(page, 'Untitled-2.sql')).toHaveAttribute('aria-selected', 'true');
    await page.keyboard.insertText('-- second\nSELECT 2 AS second_console');
    await page.keyboard.press('ArrowLeft');
    // The first console is the active tab of this workspace.
    await workspaceTab(page, 'Untitled-1.sql').click();
    await expect(editor(page)).toContainText('first_console');

    // Workspace two: a table tab with a condition typed into its WHERE bar, not run.
    await connectionRow(page, first.name).click();
    await openFromTree(page, second.name, testDatabase());
    await page.evaluate(({ id, db, name }) => window.__pellory.workspace.openTable(id, db, name), { id: secondId, db: testDatabase(), name: table });
    const where = page.getByTestId('where-input');
    await where.click();
    await page.evaluate(({ id, db, name }) => window.__pellory.workspace.openDdl(id, db, name), { id: secondId, db: testDatabase(), name: table });
    await workspaceTab(page, table).first().click();
    await where.pressSequentially('id >= 2');
    const lastKey = Date.now();

    await waitUntilStored(dataDir, firstId, ['SELECT 11 AS first_console;\nSELECT 12;', '-- second\nSELECT 2 AS second_console']);
    await waitUntilStored(dataDir, secondId, ['id >= 2']);
    test.info().annotations.push({ type: 'stored after last key (ms)', description: String(Date.now() - lastKey) });
    await before.kill();
    await page.close();

    const after = await start();
    const again = await browser.newPage();
    await openApp(again, after.url);
    // Both projects are back in their order; the one shown last is active and connects.
    await expect(again.getByTestId('project-tab')).toHaveText([`${first.name}/${testDatabase()}`, `${second.name}/${testDatabase()}`]);
    await expect(activeProjectTab(again)).toContainText(second.name);
    await expect(again.getByTestId('where-input')).toHaveValue('id >= 2');
    // The restored table tab loads its rows with the condition it had.
    await expect(again.getByTestId('results-status')).toContainText(/Read 2 rows/, { timeout: 15_000 });
    await expect.poll(() => loggedStatements(again, table)).toContainEqual(expect.stringContaining('id >= 2'));
    // The DDL tab came back too and loads its text when shown.
    await workspaceTab(again, `${table} · DDL`).click();
    await expect(again.locator('.cm-content').first()).toContainText('CREATE TABLE', { timeout: 15_000 });
    await workspaceTab(again, table).first().click();

    await projectTab(again, first.name).click();
    await expect(workspaceTab(again, 'Untitled-1.sql')).toHaveAttribute('aria-selected', 'true');
    await expect(workspaceTab(again, 'Untitled-2.sql')).toBeVisible();
    await expect(editor(again)).toContainText('first_console');
    // No result came back with it, and the unsaved dot did.
    await expect(again.getByTestId('console-results')).toHaveCount(0);
    await expect(workspaceTab(again, 'Untitled-1.sql').locator('.tab-close.is-dirty')).toHaveCount(1);
    // The caret is where it was: typing lands there.
    await editor(again).focus();
    await again.keyboard.insertText('#');
    await workspaceTab(again, 'Untitled-2.sql').click();
    await editor(again).focus();
    await again.keyboard.insertText('#');
    await expect.poll(() => consoleTexts(again, firstId)).toStrictEqual({
      'Untitled-1.sql': 'SE#LECT 11 AS first_console;\nSELECT 12;',
      'Untitled-2.sql': '-- second\nSELECT 2 AS second_consol#e',
    });
    await again.close();
  });

  test('a reload keeps what was pasted a moment before, and where the console was scrolled to', async ({ browser }) => {
    const connection = testConnection('Drafts reload', uniqueName('c'), { dbname: testDatabase() });
    const backend = await start();
    const page = await browser.newPage();
    await openApp(page, backend.url);
    await saveConnections(page, [connection]);
    await openApp(page, backend.url);
    await openFromTree(page, connection.name, testDatabase());
    await page.keyboard.press('Control+t');
    await expect(editor(page)).toBeFocused();
    const lines = Array.from({ length: 300 }, (_, i) => `SELECT ${i} AS line_${i};`);
    const text = `${lines.join('\n')}\nSELECT "pasted just before the reload"`;
    // Pasted as a user does; the editor takes it in one change.
    await editor(page).evaluate((element, content) => {
      const data = new DataTransfer();
      data.setData('text/plain', content);
      element.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, text);
    // Scrolled away from the caret, then reloaded at once.
    const scroller = page.locator('.console-editor .cm-scroller');
    await scroller.evaluate((element) => {
      element.scrollTop = 1500;
    });
    const scrolledTo = await scroller.evaluate((element) => element.scrollTop);
    await page.reload();
    await page.locator('[data-testid="main-view"][data-connections-loaded="true"]').waitFor();
    await expect(activeProjectTab(page)).toContainText(connection.name);
    await expect(editor(page)).toContainText('line_80');
    await expect.poll(() => scroller.evaluate((element) => element.scrollTop)).toBe(scrolledTo);
    const projectId = projectIdOf(connection, testDatabase());
    await expect.poll(() => consoleTexts(page, projectId)).toStrictEqual({ 'Untitled-1.sql': text });
    await page.close();
  });

  test('a reopened project whose server does not answer offers to connect again and closes cleanly', async ({ browser }) => {
    const connection = testConnection('Drafts offline', uniqueName('c'), { dbname: testDatabase(), port: '1' });
    const backend = await start();
    const page = await browser.newPage();
    await openApp(page, backend.url);
    await saveConnections(page, [connection]);
    const projectId = projectIdOf(connection, testDatabase());
    await page.evaluate(
      ({ id, db, project }) =>
        window.__pellory.StorageService.SaveJSON('open_projects.json', JSON.stringify({ projects: [{ connectionId: id, database: db }], activeProjectId: project })),
      { id: connection.id, db: testDatabase(), project: projectId },
    );
    await openApp(page, backend.url);
    await expect(activeProjectTab(page)).toContainText(connection.name);
    await expect(page.getByTestId('unconnected-project')).toContainText('Not connected to');
    await expect(page.getByTestId('toast')).toContainText('Cannot connect');
    await page.getByTestId('unconnected-retry').click();
    await expect(page.getByTestId('unconnected-retry')).toBeVisible();
    await activeProjectTab(page).getByTestId('project-tab-close').click();
    await expect(page.getByTestId('project-tab')).toHaveCount(0);
    await expect(page.getByTestId('welcome-new-connection')).toBeVisible();
    // Nothing is reopened next time.
    await openApp(page, backend.url);
    await expect(page.getByTestId('welcome-new-connection')).toBeVisible();
    await expect(page.getByTestId('project-tab')).toHaveCount(0);
    await page.close();
  });

  test('a saved script edited and not saved comes back with its dot; Save writes it; closing still asks', async ({ browser }) => {
    const connection = testConnection('Drafts script', uniqueName('c'), { dbname: testDatabase() });
    const projectId = projectIdOf(connection, testDatabase());
    const name = uniqueName('report');
    const before = await start();
    const page = await browser.newPage();
    await openApp(page, before.url);
    await saveConnections(page, [connection]);
    await openApp(page, before.url);
    await openFromTree(page, connection.name, testDatabase());
    await page.keyboard.press('Control+t');
    await expect(editor(page)).toBeFocused();
    await page.keyboard.insertText('SELECT 1');
    await page.keyboard.press('Control+s');
    await page.getByTestId('script-name-input').fill(name);
    await page.getByTestId('script-name-save').click();
    const tab = workspaceTab(page, `${name}.sql`);
    await expect(tab.locator('.tab-close.is-dirty')).toHaveCount(0);
    await editor(page).focus();
    await page.keyboard.press('Control+End');
    await page.keyboard.insertText(' + 1');
    await expect(tab.locator('.tab-close.is-dirty')).toHaveCount(1);
    await waitUntilStored(dataDir, projectId, ['SELECT 1 + 1']);
    await before.kill();
    await page.close();

    const after = await start();
    const again = await browser.newPage();
    await openApp(again, after.url);
    const back = workspaceTab(again, `${name}.sql`);
    await expect(back.locator('.tab-close.is-dirty')).toHaveCount(1);
    await expect(editor(again)).toHaveText('SELECT 1 + 1');
    const library = () => again.evaluate((id) => window.__pellory.StorageService.LoadSavedSqlLibrary(id), projectId);
    expect((await library()).files.map((file) => file.sqlText)).toStrictEqual(['SELECT 1']);
    await editor(again).focus();
    await again.keyboard.press('Control+s');
    await expect(back.locator('.tab-close.is-dirty')).toHaveCount(0);
    await expect.poll(async () => (await library()).files.map((file) => [file.name, file.sqlText])).toStrictEqual([[`${name}.sql`, 'SELECT 1 + 1']]);

    await again.keyboard.insertText(' -- more');
    await back.getByTestId('workspace-tab-close').click();
    await expect(again.getByTestId('queued-dialog')).toContainText(name);
    await again.keyboard.press('Escape');
    await expect(back).toBeVisible();
    await again.close();
  });

  test('Recently closed reopens a closed console with its text, also after a restart', async ({ browser }) => {
    const connection = testConnection('Drafts closed', uniqueName('c'), { dbname: testDatabase() });
    const projectId = projectIdOf(connection, testDatabase());
    const before = await start();
    const page = await browser.newPage();
    await openApp(page, before.url);
    await saveConnections(page, [connection]);
    await openApp(page, before.url);
    await openFromTree(page, connection.name, testDatabase());
    for (const text of ['SELECT "closed first"', 'SELECT "closed second"']) {
      await page.keyboard.press('Control+t');
      await expect(editor(page)).toBeFocused();
      await page.keyboard.insertText(text);
      await page.keyboard.press('Control+w');
      await page.getByTestId('queued-dialog').getByRole('button', { name: 'Discard' }).click();
    }
    await expect(page.getByTestId('empty-workspace')).toBeVisible();
    // Mod+Shift+T brings back the newest, as a browser does.
    await page.keyboard.press('Control+Shift+t');
    await expect(editor(page)).toHaveText('SELECT "closed second"');
    await expect.poll(() => consoleTexts(page, projectId)).toStrictEqual({ 'Untitled-1.sql': 'SELECT "closed second"' });

    await page.keyboard.press('Control+w');
    await page.getByTestId('queued-dialog').getByRole('button', { name: 'Discard' }).click();
    await page.getByTestId('empty-workspace').waitFor();
    await page.keyboard.press('Control+t');
    await expect.poll(() => storedStates(dataDir, projectId)).not.toBe('');
    await before.kill();
    await page.close();

    const after = await start();
    const again = await browser.newPage();
    await openApp(again, after.url);
    await expect(activeProjectTab(again)).toContainText(connection.name);
    await again.getByTestId('recently-closed').click();
    const items = again.getByTestId('recently-closed-item');
    await expect(items).toHaveCount(2);
    await expect(items.first()).toContainText('closed second');
    await items.nth(1).click();
    await expect(editor(again)).toHaveText('SELECT "closed first"');
    await again.getByTestId('recently-closed').click();
    await expect(again.getByTestId('recently-closed-item')).toHaveCount(1);
    await again.close();
  });
});
