// Shell behaviour around the workspace sidebar, tried as a new user would: the settings
// buttons never leave the keyboard blocked, panes keep their minimums as the window shrinks,
// and the connections pane's header, rows and tooltips read right.

import type { Page } from '@playwright/test';
import { expect, test } from './backend.ts';
import { openApp } from './pageApi.ts';
import { CONNECTION_ID, openSidebarProject, savedConnection, uniqueDatabase } from './sidebarHelpers.ts';
import { runSql, saveConnections, testDatabase } from './workspaceSupport.ts';

const width = async (page: Page, selector: string) => (await page.locator(selector).first().boundingBox())?.width ?? 0;
const activeTab = (page: Page) => page.locator('[data-testid="workspace-tab"][aria-selected="true"]');

test.describe('shell around the sidebar', () => {
  test.beforeEach(async ({ page }) => {
    await page.setViewportSize({ width: 1440, height: 860 });
  });

  test('settings and guide buttons leave the workspace shortcuts working', async ({ page, backend }) => {
    await openApp(page, backend.url);
    await openSidebarProject(page, backend.url, testDatabase());
    for (const button of ['open-settings', 'open-guide']) {
      await page.getByTestId(button).click();
      await expect(page.getByTestId('settings-dialog')).toBeVisible();
      await page.getByTestId('settings-close').click();
      await expect(page.getByTestId('settings-dialog')).toHaveCount(0);
    }
    await page.keyboard.press('Control+t');
    await page.keyboard.press('Control+t');
    await expect(page.getByTestId('workspace-tab')).toHaveText(['Untitled-1.sql', 'Untitled-2.sql']);
    await page.keyboard.press('Control+1');
    await expect(activeTab(page)).toHaveText('Untitled-1.sql');
    // Escape closes the dialog as well, and the shortcuts still answer.
    await page.getByTestId('open-settings').click();
    await expect(page.getByTestId('settings-dialog')).toBeVisible();
    await page.keyboard.press('Escape');
    await page.keyboard.press('Control+w');
    await expect(page.getByTestId('workspace-tab')).toHaveText(['Untitled-2.sql']);
  });

  test('the main and workspace panes keep their minimum widths as the window shrinks', async ({ page, backend }) => {
    await page.setViewportSize({ width: 1700, height: 860 });
    await openApp(page, backend.url);
    await openSidebarProject(page, backend.url, testDatabase());
    const splitter = page.getByRole('separator', { name: 'Resize sidebar' });
    const box = await splitter.boundingBox();
    if (!box) throw new Error('no sidebar splitter');
    await page.mouse.move(box.x + 2, box.y + 200);
    await page.mouse.down();
    await page.mouse.move(box.x + 152, box.y + 200, { steps: 5 });
    await page.mouse.up();
    expect(await width(page, '.workspace-sidebar')).toBe(400);

    await page.setViewportSize({ width: 1300, height: 860 });
    await expect.poll(() => width(page, '.connections-slot')).toBeLessThan(250);
    expect(await width(page, '.main-pane')).toBeGreaterThanOrEqual(1080);
    await expect.poll(() => width(page, '.workspace-pane')).toBeGreaterThanOrEqual(820);
    expect(await width(page, '.workspace-sidebar')).toBeLessThan(400);

    // Room again: the chosen widths come back.
    await page.setViewportSize({ width: 1600, height: 860 });
    await expect.poll(() => width(page, '.workspace-sidebar')).toBe(400);
    expect(await width(page, '.connections-slot')).toBe(250);
  });

  test('connection rows, pane header and tooltips', async ({ page, backend }) => {
    const db = uniqueDatabase('shell');
    await openApp(page, backend.url);
    await runSql(page, [`CREATE DATABASE \`${db}\``]);
    try {
      const unnamed = savedConnection({ id: '1700000000888', name: '', isReadOnly: true });
      await saveConnections(page, [savedConnection(), unnamed]);
      await openApp(page, backend.url);

      // A nameless connection is titled user@host, without a dangling address after it.
      const nameless = page.locator('[data-testid="connection-row"][data-connection-row="1700000000888"]');
      const title = `${unnamed.user}@${unnamed.host}`;
      await expect(nameless.getByTestId('connection-name')).toHaveText(title);
      await expect(nameless).not.toContainText(' · ');

      // Once loaded, the database count stands before the lock.
      await nameless.click();
      await expect(nameless.getByTestId('connection-db-count')).toBeVisible();
      const badges = await nameless.locator('.conn-badges [data-testid]').evaluateAll((nodes) => nodes.map((node) => node.getAttribute('data-testid')));
      expect(badges).toStrictEqual(['connection-db-count', 'connection-readonly-badge']);

      // Header buttons are 28px squares on Linux and Windows.
      const platform = await page.evaluate(() => document.body.className);
      expect(platform).toMatch(/platform-(linux|windows)/);
      for (const id of ['connections-new', 'connections-locate', 'connections-collapse']) {
        const button = await page.getByTestId(id).boundingBox();
        expect([button?.width, button?.height]).toStrictEqual([28, 28]);
      }

      // Tooltips built in code take the catalogue's brackets: full-width in Chinese.
      const named = page.locator(`[data-testid="connection-node"][data-connection-id="${CONNECTION_ID}"]`);
      await named.getByTestId('connection-row').click();
      await named.getByTestId('database-row').filter({ hasText: new RegExp(`^${db}$`) }).click();
      await expect(page.getByTestId('workspace-sidebar')).toBeVisible();
      await page.keyboard.press('Control+t');
      await page.evaluate(() => window.__pellory.settings.getState().setLocale('zh-CN'));
      await activeTab(page).hover();
      await expect(page.getByRole('tooltip')).toHaveText('Untitled-1.sql（Ctrl+1）');
      await page.evaluate(() => window.__pellory.settings.getState().setLocale('en'));
      await page.mouse.move(700, 500);
      await activeTab(page).hover();
      await expect(page.getByRole('tooltip')).toHaveText('Untitled-1.sql (Ctrl+1)');
    } finally {
      await runSql(page, [`DROP DATABASE \`${db}\``]);
    }
  });
});
