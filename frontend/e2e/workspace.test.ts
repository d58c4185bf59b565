// Project tabs, the welcome screen and workspace tabs against the real backend and the
// throw-away MariaDB of tools/test-servers.sh.

import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import type { ConnectionConfig } from '../src/bridge/records.ts';
import { expect, requireEnv, startBackend, test } from './backend.ts';
import { openApp } from './pageApi.ts';
import {
  activeProjectTab,
  connectionRow,
  databaseRow,
  openFromTree,
  runSql,
  saveConnections,
  testConnection,
  testDatabase,
  uniqueName,
} from './workspaceSupport.ts';

const SHOTS = '/tmp/shots-b';
const CONNECTION_NAME = 'Workspace DB';

const savedConnection = (extra: Partial<ConnectionConfig> = {}) =>
  testConnection(CONNECTION_NAME, '1700000000001', { color: '#8b5cf6', ...extra });

const projectTab = (page: Page, database: string) =>
  page.getByTestId('project-tab').filter({ hasText: `${CONNECTION_NAME}/${database}` });

async function shoot(page: Page, name: string) {
  mkdirSync(SHOTS, { recursive: true });
  const toggle = page.getByTestId('appearance-toggle');
  for (const scheme of ['light', 'dark'] as const) {
    const isDark = await page.evaluate(() => document.documentElement.classList.contains('dark'));
    if (isDark !== (scheme === 'dark')) await toggle.click();
    await expect(page.locator('html')).toHaveClass(scheme === 'dark' ? /\bdark\b/ : /^(?!.*\bdark\b)/);
    await page.mouse.move(1, 300);
    await page.waitForTimeout(200);
    await page.screenshot({ path: `${SHOTS}/${name}-${scheme}.png` });
  }
  await toggle.click();
}

test.describe('workspace', () => {
  test.beforeEach(async ({ page }) => {
    await page.setViewportSize({ width: 1440, height: 860 });
  });

  test('opens databases as project tabs and activates the right one as they close', async ({ page, backend }) => {
    const pageErrors: string[] = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
    const main = testDatabase();
    const second = uniqueName('ws', 'second');
    const third = uniqueName('ws', 'third');

    await openApp(page, backend.url);
    await expect(page.getByTestId('welcome-no-connections')).toContainText('No connections yet. Create one to open a database.');
    await runSql(page, [`CREATE DATABASE \`${second}\``, `CREATE DATABASE \`${third}\``]);
    await saveConnections(page, [savedConnection()]);
    await openApp(page, backend.url);

    // Never opened a database: the welcome screen offers the connection itself.
    await expect(page.getByTestId('welcome-recent-connections')).toContainText(CONNECTION_NAME);
    await expect(page.getByTestId('project-tabs')).toHaveCount(0);
    await shoot(page, 'welcome-connections');

    await openFromTree(page, CONNECTION_NAME, main);
    await expect(page.getByTestId('workspace-toolbar')).toContainText(`${CONNECTION_NAME}/${main}/`);
    await expect(page.getByTestId('empty-workspace')).toContainText(`Connected to ${main}`);

    // The same database again stays one tab; another database of the connection is a second tab.
    await databaseRow(page, main).click();
    await expect(page.getByTestId('project-tab')).toHaveCount(1);
    await openFromTree(page, CONNECTION_NAME, second);
    await openFromTree(page, CONNECTION_NAME, third);
    await expect(page.getByTestId('project-tab')).toHaveText([
      `${CONNECTION_NAME}/${main}`,
      `${CONNECTION_NAME}/${second}`,
      `${CONNECTION_NAME}/${third}`,
    ]);
    await expect(projectTab(page, main)).toHaveAttribute('style', /--tab-accent-color: #8b5cf6/);

    // A narrow window: the strip overflows, scrolls by wheel and brings a newly active tab into view.
    await page.setViewportSize({ width: 1000, height: 860 });
    const strip = page.getByTestId('project-tabs');
    await expect(strip).toHaveClass(/\bhas-scroll-right\b/);
    await strip.hover();
    await page.mouse.wheel(0, 2000);
    await expect(strip).toHaveClass(/\bhas-scroll-left\b/);
    await expect(strip).not.toHaveClass(/\bhas-scroll-right\b/);
    await databaseRow(page, main).click();
    await expect(activeProjectTab(page)).toHaveText(`${CONNECTION_NAME}/${main}`);
    await expect(strip).toHaveClass(/\bhas-scroll-right\b/);
    await expect(strip).not.toHaveClass(/\bhas-scroll-left\b/);
    await page.setViewportSize({ width: 1440, height: 860 });
    await projectTab(page, third).click();

    // Workspace tabs: Mod+T opens consoles, Mod+1 activates the first, Mod+W closes the active one.
    await page.keyboard.press('Control+t');
    await page.keyboard.press('Control+t');
    await expect(page.getByTestId('workspace-tab')).toHaveText(['Untitled-1.sql', 'Untitled-2.sql']);
    await expect(page.locator('[data-testid="workspace-tab"][aria-selected="true"]')).toHaveText('Untitled-2.sql');
    await page.keyboard.press('Control+1');
    await expect(page.locator('[data-testid="workspace-tab"][aria-selected="true"]')).toHaveText('Untitled-1.sql');
    await page.keyboard.press('Control+3');
    await page.keyboard.press('Control+Alt+2');
    await expect(page.locator('[data-testid="workspace-tab"][aria-selected="true"]')).toHaveText('Untitled-1.sql');
    await shoot(page, 'workspace');
    await page.keyboard.press('Control+w');
    await expect(page.getByTestId('workspace-tab')).toHaveText(['Untitled-2.sql']);

    // Switching projects keeps each workspace's tabs.
    await projectTab(page, second).click();
    await expect(page.getByTestId('empty-workspace')).toBeVisible();
    await projectTab(page, third).click();
    await expect(page.getByTestId('workspace-tab')).toHaveText(['Untitled-2.sql']);

    // Closing the active middle project activates the one that moved into its place …
    await projectTab(page, second).click();
    await projectTab(page, second).getByTestId('project-tab-close').click();
    await expect(page.getByTestId('project-tab')).toHaveCount(2);
    await expect(activeProjectTab(page)).toHaveText(`${CONNECTION_NAME}/${third}`);
    // … and closing the last one the new last one.
    await projectTab(page, third).getByTestId('project-tab-close').click();
    await expect(page.getByTestId('project-tab')).toHaveText([`${CONNECTION_NAME}/${main}`]);
    await expect(activeProjectTab(page)).toHaveText(`${CONNECTION_NAME}/${main}`);

    // The context menu closes the rest; the welcome screen lists the opened databases, newest first.
    await projectTab(page, main).click({ button: 'right' });
    await expect(page.getByRole('menuitem', { name: 'Close tabs to the left' })).toBeDisabled();
    await page.getByRole('menuitem', { name: 'Close all tabs' }).click();
    await expect(page.getByTestId('welcome-screen')).toBeVisible();
    // The main database was opened again while the strip was narrow, so it is the newest.
    await expect(page.getByTestId('welcome-recent-item')).toHaveText([
      new RegExp(`^${CONNECTION_NAME}/${main}`),
      new RegExp(`^${CONNECTION_NAME}/${third}`),
      new RegExp(`^${CONNECTION_NAME}/${second}`),
    ]);
    await shoot(page, 'welcome-recent');

    const stored = await page.evaluate(() => window.__pellory.StorageService.LoadConnections());
    expect(Object.keys(stored[0]?.recentDatabases ?? {}).sort()).toStrictEqual([main, second, third].sort());
    expect(stored[0]?.lastAccessed).toBe(stored[0]?.recentDatabases?.[main]);

    await runSql(page, [`DROP DATABASE \`${second}\``, `DROP DATABASE \`${third}\``]);
    expect(pageErrors).toStrictEqual([]);
  });

  test('a dropped database shows the connect error and leaves the recent list', async ({ page, backend }) => {
    const main = testDatabase();
    const gone = uniqueName('ws', 'gone');
    await openApp(page, backend.url);
    await saveConnections(page, [savedConnection({ recentDatabases: { [main]: 1_000, [gone]: 2_000 }, lastAccessed: 2_000 })]);
    await openApp(page, backend.url);

    const items = page.getByTestId('welcome-recent-item');
    await expect(items).toHaveText([new RegExp(`^${CONNECTION_NAME}/${gone}`), new RegExp(`^${CONNECTION_NAME}/${main}`)]);
    await items.filter({ hasText: gone }).click();

    const toast = page.getByTestId('toast');
    await expect(toast).toBeVisible();
    // The message goes on a line of its own below the target.
    expect(await toast.textContent()).toMatch(new RegExp(`^Cannot connect to ${CONNECTION_NAME}/${gone}\n.*unknown database`, 'is'));
    await expect(page.getByTestId('toast-region')).toHaveAttribute('aria-live', 'polite');
    await expect(items).toHaveText([new RegExp(`^${CONNECTION_NAME}/${main}`)]);
    await expect(page.getByTestId('project-tabs')).toHaveCount(0);

    const stored = await page.evaluate(() => window.__pellory.StorageService.LoadConnections());
    expect(stored[0]?.recentDatabases).toStrictEqual({ [main]: 1_000 });

    // Collapsing the connections pane offers the way back in the strip and on the welcome screen.
    await page.getByTestId('connections-collapse').click();
    await expect(page.getByTestId('connections-pane')).toHaveCount(0);
    await page.getByRole('button', { name: 'Open connection panel' }).click();
    await expect(page.getByTestId('connections-pane')).toBeVisible();
    await page.getByTestId('connections-collapse').click();
    await page.getByTestId('expand-sidebar').click();
    await expect(page.getByTestId('connections-pane')).toBeVisible();
    await expect(page.getByTestId('expand-sidebar')).toHaveCount(0);
  });

  test('the update button checks for updates and says how it went', async ({ page, backend }) => {
    await openApp(page, backend.url);
    const expected = await page.evaluate(() =>
      window.__pellory.UpdateService.CheckForUpdates(true).then(
        (info) =>
          info.updateAvailable
            ? `Update Available: v${info.latestVersion.replace(/^v/i, '')}`
            : `You are on the latest version (v${info.currentVersion.replace(/^v/i, '')})`,
        (error: unknown) =>
          error instanceof Error && error.message === 'Updates are not configured for this build'
            ? 'Updates are not configured for this build'
            : 'Failed to check for updates',
      ),
    );
    await page.getByTestId('update-button').click();
    await expect(page.getByTestId('toast')).toHaveText(expected);
  });

  test('connections and recent databases survive a restart on the same data directory', async ({ page }) => {
    const bin = requireEnv('PELLORY_TEST_HOST_BIN');
    const dataDir = mkdtempSync(join(tmpdir(), 'pellory-e2e-restart-'));
    const main = testDatabase();
    try {
      const first = await startBackend(bin, { dataDir });
      try {
        await openApp(page, first.url);
        await saveConnections(page, [savedConnection()]);
        await openApp(page, first.url);
        await openFromTree(page, CONNECTION_NAME, main);
        // With the last session's projects not reopened, the start shows the welcome screen.
        await page.evaluate(() => window.__pellory.settings.getState().setReopenProjectsOnStart(false));
        await expect
          .poll(async () => JSON.parse(await page.evaluate(() => window.__pellory.StorageService.LoadJSON('editor_settings.json'))) as unknown)
          .toMatchObject({ reopenProjectsOnStart: false });
      } finally {
        await first.stop();
      }

      const second = await startBackend(bin, { dataDir });
      try {
        await openApp(page, second.url);
        await expect(connectionRow(page, CONNECTION_NAME)).toBeVisible();
        await expect(page.getByTestId('welcome-recent-item')).toHaveText([new RegExp(`^${CONNECTION_NAME}/${main}`)]);
        await page.getByTestId('welcome-recent-item').click();
        await expect(activeProjectTab(page)).toHaveText(`${CONNECTION_NAME}/${main}`);
      } finally {
        await second.stop();
      }
    } finally {
      rmSync(dataDir, { recursive: true, force: true });
    }
  });
});
