// The query history panel against the real backend: what runs add, what the filters list,
// and a statement opened in a new console.

import type { Page } from '@playwright/test';
import { expect, test } from './backend.ts';
import { openApp } from './pageApi.ts';
import { openSidebarProject, shootBoth, uniqueDatabase } from './sidebarHelpers.ts';
import { runSql } from './workspaceSupport.ts';

const rows = (page: Page) => page.getByTestId('history-row');

test.describe('query history panel', () => {
  test.beforeEach(async ({ page }) => {
    await page.setViewportSize({ width: 1440, height: 860 });
  });

  test('lists the runs, filters them and opens one in a new console', async ({ page, backend }) => {
    const db = uniqueDatabase('history');
    await openApp(page, backend.url);
    await runSql(page, [`CREATE DATABASE \`${db}\``, `CREATE TABLE \`${db}\`.orders (id INT)`]);
    try {
      const projectId = await openSidebarProject(page, backend.url, db);

      // A real run through the table menu, and runs appended as a runner would report them.
      await page.getByTestId('sidebar-table').filter({ hasText: 'orders' }).click({ button: 'right' });
      await page.getByTestId('table-menu-size').click();
      await page.getByTestId('queued-dialog').getByRole('button', { name: 'Confirm' }).click();
      await page.evaluate((id) => {
        const add = window.__pellory.workspace.addSqlToHistory;
        add(id, { query: 'SHOW FULL COLUMNS FROM `orders`', db: 'x', status: 'success', rows: 1, timeMs: 3, remarks: '' });
        add(id, { query: 'SELECT nope FROM orders', db: 'x', status: 'error', rows: 0, timeMs: 2, remarks: "Unknown column 'nope'" });
        add(id, { query: 'SELECT nope FROM orders', db: 'x', status: 'error', rows: 0, timeMs: 4, remarks: "Unknown column 'nope'" });
        add(id, { query: 'SELECT  id\n  FROM orders', db: 'x', status: 'success', rows: 7, timeMs: 12, remarks: '' });
      }, projectId);

      await page.getByRole('button', { name: 'History', exact: true }).click();
      const panel = page.getByTestId('history-panel');
      await expect(panel).toBeVisible();
      await expect(page.getByTestId('history-search')).toBeFocused();
      // Internal column lookups are hidden at first; the repeated error is listed once.
      await expect(page.getByTestId('history-count')).toHaveText('3 / 4');
      await expect(rows(page).locator('.history-sql')).toHaveText(['SELECT id FROM orders', 'SELECT nope FROM orders', /^SELECT ROUND/]);
      await expect(rows(page).nth(0)).toContainText('Success');
      await expect(rows(page).nth(0)).toContainText('12ms');
      await expect(rows(page).nth(1)).toContainText('Error');
      await shootBoth(page, 'history-panel');

      await page.getByTestId('history-exclude-internal').click();
      await expect(page.getByTestId('history-count')).toHaveText('4 / 4');
      await page.getByTestId('history-search').fill('NOPE');
      await page.getByTestId('history-search').press('Enter');
      await expect(rows(page).locator('.history-sql')).toHaveText(['SELECT nope FROM orders']);

      // An end before every run leaves nothing; Escape in the picker closes only the picker.
      await page.getByTestId('history-end').click();
      await expect(page.getByTestId('datetime-picker')).toBeVisible();
      await page.getByRole('button', { name: 'Previous month' }).click();
      await page.getByTestId('datetime-picker').locator('.dt-day').first().click();
      await page.getByTestId('datetime-confirm').click();
      await page.getByTestId('history-apply').click();
      await expect(page.getByTestId('history-empty')).toContainText('0 runs · execute SQL to populate history');
      await page.getByTestId('history-start').click();
      await page.keyboard.press('Escape');
      await expect(page.getByTestId('datetime-picker')).toHaveCount(0);
      await expect(panel).toBeVisible();
      await page.getByRole('button', { name: 'Reset' }).click();
      await expect(page.getByTestId('history-count')).toHaveText('3 / 4');

      // Keyboard: down to the second row, Enter opens it in a new console and closes the panel.
      await panel.focus();
      await page.keyboard.press('ArrowDown');
      await expect(rows(page).nth(1)).toHaveAttribute('aria-selected', 'true');
      await page.keyboard.press('Enter');
      await expect(panel).toHaveCount(0);
      const opened = await page.evaluate((id) => {
        const state = window.__pellory.workspace.tabs.get(id).getState();
        return state.tabs.find((tab) => tab.id === state.activeTabId);
      }, projectId);
      expect(opened).toMatchObject({ type: 'script', query: 'SELECT nope FROM orders', isPersisted: false });

      // Double click does the same for the real run; the store holds every run.
      await page.getByRole('button', { name: 'History', exact: true }).click();
      await rows(page).nth(2).dblclick();
      await expect(page.getByTestId('workspace-tab')).toHaveCount(2);
      const second = await page.evaluate((id) => {
        const state = window.__pellory.workspace.tabs.get(id).getState();
        return state.tabs.find((tab) => tab.id === state.activeTabId)?.query;
      }, projectId);
      expect(second).toMatch(/^SELECT ROUND\(.*table_name = 'orders';$/);
      const stored = await page.evaluate((id) => window.__pellory.StorageService.LoadHistoryEntries(id, 100, 0), projectId);
      // Runs stored within one millisecond come back in any order.
      expect(stored.map((entry) => `${entry.status} ${entry.query.slice(0, 22)}`).sort()).toStrictEqual([
        'error SELECT nope FROM order',
        'success SELECT  id\n  FROM orde',
        'success SELECT ROUND(((data_le',
        'success SHOW FULL COLUMNS FROM',
      ]);
    } finally {
      await runSql(page, [`DROP DATABASE \`${db}\``]);
    }
  });
});
