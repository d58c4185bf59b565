// The workspace sidebar against the real backend and the throw-away MariaDB: the table list
// with its search, refresh and size, and the script library kept across a restart.

import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect, requireEnv, startBackend, test } from './backend.ts';
import { openApp } from './pageApi.ts';
import { openSidebarProject, shootBoth, uniqueDatabase } from './sidebarHelpers.ts';
import { loggedStatements, runSql } from './workspaceSupport.ts';

const tableRows = (page: Page) => page.getByTestId('sidebar-table');
const scriptRow = (page: Page, name: string) => page.locator(`[data-testid="sidebar-script"][data-script-name="${name}"]`);
const folderRow = (page: Page, name: string) => page.locator(`[data-testid="sidebar-folder"][data-folder-name="${name}"]`);

async function library(page: Page, projectId: string) {
  return page.evaluate((id) => window.__pellory.StorageService.LoadSavedSqlLibrary(id), projectId);
}

async function renameInline(page: Page, name: string) {
  const field = page.getByTestId('sidebar-rename-input');
  await expect(field).toBeFocused();
  await field.fill(name);
  await field.press('Enter');
  await expect(field).toHaveCount(0);
}

/** Presses on `from`, moves past the drag threshold and on to the given height of `to`. */
async function dragTo(page: Page, from: ReturnType<Page['locator']>, to: ReturnType<Page['locator']>, fraction: number) {
  const start = await from.boundingBox();
  const end = await to.boundingBox();
  if (!start || !end) throw new Error('rows not on screen');
  await page.mouse.move(start.x + 30, start.y + start.height / 2);
  await page.mouse.down();
  await page.mouse.move(start.x + 36, start.y + start.height / 2 + 6, { steps: 3 });
  await page.mouse.move(end.x + 120, end.y + end.height * fraction, { steps: 6 });
}

test.describe('workspace sidebar', () => {
  test.beforeEach(async ({ page }) => {
    await page.setViewportSize({ width: 1440, height: 860 });
  });

  test('lists, searches, refreshes and sizes the tables of the database', async ({ page, backend }) => {
    const db = uniqueDatabase('tables');
    await openApp(page, backend.url);
    await runSql(page, [
      `CREATE DATABASE \`${db}\``,
      `CREATE TABLE \`${db}\`.customers (id INT)`,
      `CREATE TABLE \`${db}\`.order_items (id INT)`,
      `CREATE TABLE \`${db}\`.orders (id INT)`,
      `CREATE TABLE \`${db}\`.\`it's\` (id INT)`,
      "SET GLOBAL log_output = 'TABLE'",
      'SET GLOBAL general_log = 1',
    ]);
    try {
      await openSidebarProject(page, backend.url, db);
      await expect(tableRows(page)).toHaveText(['customers', "it's", 'order_items', 'orders']);
      await expect(page.getByTestId('sidebar-count-tables')).toHaveText('4');

      // Ranked by how much of the name the tokens cover.
      await page.getByTestId('sidebar-search').fill('ORD');
      await expect(tableRows(page)).toHaveText(['orders', 'order_items']);
      await expect(tableRows(page).first().locator('mark')).toHaveText('ord');
      await shootBoth(page, 'sidebar-tables-search');
      await page.getByTestId('sidebar-search').fill('zzz');
      await expect(page.getByTestId('sidebar-section-tables')).toContainText('0 tables · clear search');
      await page.getByText('0 tables · clear search').click();
      await expect(page.getByTestId('sidebar-search')).toHaveValue('');

      // Refresh picks up a table made elsewhere.
      await runSql(page, [`CREATE TABLE \`${db}\`.zebra (id INT)`]);
      await page.getByTestId('refresh-tables').click();
      await expect(page.getByTestId('tables-refreshing')).toHaveText('Refreshing tables...');
      await expect(tableRows(page)).toHaveText(['customers', "it's", 'order_items', 'orders', 'zebra']);

      // Size of a table whose name needs quoting.
      await tableRows(page).filter({ hasText: "it's" }).click({ button: 'right' });
      await expect(page.getByRole('menuitem', { name: 'Export as CSV' })).toBeEnabled();
      await page.getByTestId('table-menu-size').click();
      await expect(page.getByTestId('queued-dialog')).toContainText(/Table "it's" uses about \d+(\.\d+)? MB\./);
      await page.getByTestId('queued-dialog').getByRole('button', { name: 'Confirm' }).click();
      // The backend sends the statement without its closing semicolon.
      expect((await loggedStatements(page, 'size_mb')).at(-1)).toBe(
        `SELECT ROUND(((data_length + index_length) / 1024 / 1024), 2) AS size_mb FROM information_schema.TABLES WHERE table_schema = '${db}' AND table_name = 'it''s'`,
      );

      // A double click opens the table as a tab; locate finds it again after a search hid it.
      await tableRows(page).filter({ hasText: 'orders' }).last().dblclick();
      await expect(page.locator('[data-testid="workspace-tab"][aria-selected="true"]')).toHaveText(/orders/);
      await page.getByTestId('sidebar-search').fill('cust');
      await page.getByTestId('sidebar-locate').click();
      await expect(page.getByTestId('sidebar-search')).toHaveValue('');
      await expect(tableRows(page).filter({ hasText: /^orders$/ })).toHaveClass(/\bselected\b/);
    } finally {
      // The general log stays on: tests running beside this one read it.
      await runSql(page, [`DROP DATABASE \`${db}\``]);
    }
  });

  test('saves a console as a script, files it in folders by drag and drop, and finds it all after a restart', async ({ page }) => {
    const db = uniqueDatabase('scripts');
    const dataDir = mkdtempSync(join(tmpdir(), 'pellory-sidebar-'));
    const bin = requireEnv('PELLORY_TEST_HOST_BIN');
    let backend = await startBackend(bin, { dataDir });
    try {
      await openApp(page, backend.url);
      await runSql(page, [`CREATE DATABASE \`${db}\``]);
      const projectId = await openSidebarProject(page, backend.url, db);

      // A new console, its text set as the editor would, saved under a chosen name.
      await page.keyboard.press('Control+t');
      const tabId = await page.evaluate((id) => window.__pellory.workspace.tabs.get(id).getState().activeTabId, projectId);
      await page.evaluate(
        ({ id, tab }) => window.__pellory.workspace.tabs.get(id).getState().updateTab(tab, { query: 'SELECT 42 AS answer', dirty: true }),
        { id: projectId, tab: tabId },
      );
      await page.getByRole('button', { name: 'Save', exact: true }).click();
      const nameField = page.getByTestId('script-name-input');
      await expect(nameField).toHaveValue('Untitled-1');
      await nameField.fill('  ');
      await page.getByTestId('script-name-save').click();
      await expect(page.getByTestId('script-name-error')).toHaveText('Script name cannot be empty.');
      await nameField.fill('answer');
      await expect(page.getByTestId('script-name-error')).toHaveCount(0);
      await nameField.press('Enter');
      await expect(page.getByTestId('workspace-tab').filter({ hasText: 'answer.sql' })).toBeVisible();
      await expect(scriptRow(page, 'answer.sql')).toHaveClass(/\bactive\b/);
      const first = (await library(page, projectId)).files;
      expect(first).toMatchObject([{ id: tabId, name: 'answer.sql', sqlText: 'SELECT 42 AS answer' }]);
      expect(first[0]?.folderId ?? '').toBe('');

      // Rename through the row menu; the open tab follows.
      await scriptRow(page, 'answer.sql').click({ button: 'right' });
      await page.getByTestId('script-menu-rename').click();
      await renameInline(page, 'the answer');
      await expect(page.getByTestId('workspace-tab').filter({ hasText: 'the answer.sql' })).toBeVisible();

      // Folders: Reports, and Monthly inside it.
      await page.getByTestId('scripts-new-folder').click();
      await renameInline(page, 'Reports');
      await folderRow(page, 'Reports').click({ button: 'right' });
      await page.getByTestId('folder-menu-subfolder').click();
      await renameInline(page, 'Monthly');
      await expect(page.getByTestId('scripts-tree').locator('[role="treeitem"]')).toHaveText([/Reports/, /Monthly/, /the answer\.sql/]);

      // Drag the script onto the nested folder; the shots show the drop target while dragging.
      await dragTo(page, scriptRow(page, 'the answer.sql'), folderRow(page, 'Monthly'), 0.5);
      await expect(page.getByTestId('sidebar-drag-label')).toHaveText('the answer.sql');
      await expect(folderRow(page, 'Monthly')).toHaveClass(/\bdrop-inside\b/);
      await shootBoth(page, 'sidebar-drag');
      await page.mouse.up();
      await expect(folderRow(page, 'Monthly')).toContainText('(1)');
      await expect(folderRow(page, 'Reports')).toContainText('(1)');
      // Library writes are not awaited by the tree: wait for the store to hold the drop.
      const byName = (name: string) => page.evaluate(async ({ id, name }) => (await window.__pellory.StorageService.LoadSavedSqlLibrary(id)).folders.find((folder) => folder.name === name), { id: projectId, name });
      await expect.poll(async () => (await library(page, projectId)).files[0]?.folderId).toBe((await byName('Monthly'))?.id);
      const filed = await library(page, projectId);
      const monthly = filed.folders.find((folder) => folder.name === 'Monthly');
      const reports = filed.folders.find((folder) => folder.name === 'Reports');
      expect(monthly?.parentFolderId).toBe(reports?.id);
      expect(filed.files).toMatchObject([{ name: 'the answer.sql', folderId: monthly?.id, sqlText: 'SELECT 42 AS answer' }]);

      // A folder dropped onto its own sub-folder stays where it is.
      await dragTo(page, folderRow(page, 'Reports'), folderRow(page, 'Monthly'), 0.5);
      await page.mouse.up();
      expect((await library(page, projectId)).folders.find((folder) => folder.name === 'Reports')?.parentFolderId ?? '').toBe('');

      // Deleting Monthly keeps its script, now in Reports.
      await folderRow(page, 'Monthly').click({ button: 'right' });
      await page.getByTestId('folder-menu-delete').click();
      await expect(page.getByTestId('queued-dialog')).toContainText('Their scripts are kept and move to "Reports".');
      await page.getByTestId('queued-dialog').getByRole('button', { name: 'Delete folder' }).click();
      await expect(folderRow(page, 'Monthly')).toHaveCount(0);
      await expect(scriptRow(page, 'the answer.sql')).toBeVisible();
      await expect.poll(async () => (await library(page, projectId)).folders.map((folder) => folder.name)).toStrictEqual(['Reports']);
      const afterDelete = await library(page, projectId);
      expect(afterDelete.files).toMatchObject([{ name: 'the answer.sql', folderId: reports?.id }]);

      // A new backend on the same data directory finds everything again.
      await backend.stop();
      backend = await startBackend(bin, { dataDir });
      await openSidebarProject(page, backend.url, db, false);
      await page.getByTestId('sidebar-search').fill('answer');
      await expect(folderRow(page, 'Reports')).toContainText('(1)');
      await scriptRow(page, 'the answer.sql').click();
      await expect(page.locator('[data-testid="workspace-tab"][aria-selected="true"]')).toHaveText(/the answer\.sql/);
      const reopened = await page.evaluate((id) => {
        const state = window.__pellory.workspace.tabs.get(id).getState();
        return state.tabs.find((tab) => tab.id === state.activeTabId);
      }, projectId);
      expect(reopened).toMatchObject({ id: tabId, query: 'SELECT 42 AS answer', isPersisted: true, dirty: false });
    } finally {
      await runSql(page, [`DROP DATABASE IF EXISTS \`${db}\``]).catch(() => undefined);
      await backend.stop();
      rmSync(dataDir, { recursive: true, force: true });
    }
  });
});
