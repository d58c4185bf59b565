// The settings dialog against the real backend: what it stores survives a restart on the same
// data directory and takes effect (shortcuts, page size, language); custom snippets reach the
// console's completion; closing the dialog in any way gives the keyboard back.

import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect, requireEnv, startBackend, test } from './backend.ts';
import { openApp } from './pageApi.ts';
import { openSidebarProject } from './sidebarHelpers.ts';
import { loggedStatements, replaceEditorText, startGeneralLog, testDatabase, uniqueName } from './workspaceSupport.ts';

const SHOTS = '/tmp/settings-shots';
const dialog = (page: Page) => page.getByTestId('settings-dialog');
const shortcutRow = (page: Page, action: string) => page.locator(`[data-testid="shortcut-row"][data-action="${action}"]`);
const workspaceTabs = (page: Page) => page.getByTestId('workspace-tab');
const storedSettings = (page: Page) =>
  page.evaluate(async () => JSON.parse(await window.__pellory.StorageService.LoadJSON('editor_settings.json')) as Record<string, unknown>);

async function openSettings(page: Page, tab: string) {
  await page.getByTestId('open-settings').click();
  await expect(dialog(page)).toBeVisible();
  await page.getByTestId(`settings-tab-${tab}`).click();
}

async function typeInConsole(page: Page, text: string) {
  await replaceEditorText(page, text);
  // Close a completion popup the text may have opened; it would take Mod+Enter.
  await page.keyboard.press('Escape');
}

test.describe('settings dialog', () => {
  test.beforeEach(async ({ page }) => {
    await page.setViewportSize({ width: 1440, height: 900 });
  });

  test('page size, language and shortcuts survive a restart and take effect', async ({ page }) => {
    const bin = requireEnv('PELLORY_TEST_HOST_BIN');
    const dataDir = mkdtempSync(join(tmpdir(), 'pellory-e2e-settings-'));
    const database = testDatabase();
    try {
      const first = await startBackend(bin, { dataDir });
      try {
        await openApp(page, first.url);
        await openSidebarProject(page, first.url, database);

        await openSettings(page, 'grid');
        await expect(page.getByTestId('settings-apply')).toBeDisabled();
        await page.getByTestId('settings-page-size').fill('50000');
        await page.getByTestId('settings-tab-general').click();
        await page.getByTestId('settings-language').selectOption('zh-CN');

        // Recording Ctrl+T for "Close current tab" names the new console and keeps capturing.
        await page.getByTestId('settings-tab-shortcuts').click();
        await shortcutRow(page, 'closeTab').getByTestId('shortcut-key').click();
        await expect(shortcutRow(page, 'closeTab').getByTestId('shortcut-key')).toHaveText('Press shortcut…');
        await page.keyboard.press('Control+t');
        await expect(page.getByTestId('shortcut-error')).toHaveText('This shortcut is already assigned to New Query / SQL Console.');
        await page.keyboard.press('k');
        await expect(shortcutRow(page, 'closeTab').getByTestId('shortcut-key')).toHaveText('Press shortcut…');
        await page.keyboard.press('Escape');
        await expect(shortcutRow(page, 'closeTab').getByTestId('shortcut-key')).toHaveText('Ctrl+W');
        await expect(dialog(page)).toBeVisible();

        await shortcutRow(page, 'newConsole').getByTestId('shortcut-key').click();
        await page.keyboard.press('Alt+Shift+N');
        await expect(shortcutRow(page, 'newConsole').getByTestId('shortcut-key')).toHaveText('Alt+Shift+N');
        await expect(page.getByTestId('shortcut-error')).toHaveCount(0);
        await shortcutRow(page, 'formatSql').getByTestId('shortcut-clear').click();
        await expect(shortcutRow(page, 'formatSql').getByTestId('shortcut-key')).toHaveText('Unassigned');
        await shortcutRow(page, 'find').getByTestId('shortcut-key').click();
        await page.keyboard.press('Control+Shift+F');
        await shortcutRow(page, 'find').getByTestId('shortcut-reset').click();
        await expect(shortcutRow(page, 'find').getByTestId('shortcut-key')).toHaveText('Ctrl+F');

        // Shortcuts are stored at once; the language and the page size wait for "Apply and close".
        await expect.poll(async () => (await storedSettings(page)).shortcuts).toMatchObject({ newConsole: 'Alt+Shift+N', formatSql: '', find: 'Mod+F' });
        expect((await storedSettings(page)).defaultDisplayLimit).not.toBe(10000);
        await page.getByTestId('settings-apply').click();
        await expect(dialog(page)).toHaveCount(0);
        await expect(page.getByTestId('open-settings')).toHaveAttribute('aria-label', '设置');
        await expect.poll(() => storedSettings(page)).toMatchObject({ locale: 'zh-CN', defaultDisplayLimit: 10000 });

        // Emptying the field and applying keeps the stored page size.
        await openSettings(page, 'grid');
        await page.getByTestId('settings-page-size').fill('37');
        await page.getByTestId('settings-page-size').press('Enter');
        await expect(dialog(page)).toHaveCount(0);
        await openSettings(page, 'grid');
        await page.getByTestId('settings-page-size').fill('');
        await page.getByTestId('settings-tab-general').click();
        await page.getByTestId('settings-theme-mode').locator('[data-value="dark"]').click();
        await page.getByTestId('settings-apply').click();
        await expect(dialog(page)).toHaveCount(0);
        await expect.poll(() => storedSettings(page)).toMatchObject({ defaultDisplayLimit: 37, themeMode: 'dark' });
      } finally {
        await first.stop();
      }

      // A new backend on the same data directory, and a new origin with empty local storage.
      const second = await startBackend(bin, { dataDir });
      try {
        await openApp(page, second.url);
        await expect(page.getByTestId('open-settings')).toHaveAttribute('aria-label', '设置');
        await expect(page.locator('html')).toHaveClass(/\bdark\b/);
        await openSidebarProject(page, second.url, database, false);
        await openSettings(page, 'shortcuts');
        await expect(shortcutRow(page, 'newConsole').getByTestId('shortcut-key')).toHaveText('Alt+Shift+N');
        await expect(shortcutRow(page, 'formatSql').getByTestId('shortcut-key')).toHaveText('未分配');
        await page.getByTestId('settings-tab-grid').click();
        await expect(page.getByTestId('settings-page-size')).toHaveValue('37');
        await page.keyboard.press('Escape');
        await expect(dialog(page)).toHaveCount(0);

        // The old shortcut does nothing now; the new one opens a console.
        await page.keyboard.press('Control+t');
        await page.keyboard.press('Alt+Shift+N');
        await expect(workspaceTabs(page)).toHaveCount(1);
        await expect(page.locator('.cm-content')).toBeFocused();

        // The page size reaches the server as the LIMIT of a console SELECT.
        const marker = uniqueName('limit');
        await startGeneralLog(page);
        await typeInConsole(page, `SELECT '${marker}' AS m`);
        await page.keyboard.press('Control+Enter');
        await expect(page.getByRole('spinbutton', { name: 'LIMIT' })).toHaveValue('37');
        await expect.poll(() => loggedStatements(page, marker)).toContain(`SELECT '${marker}' AS m\nLIMIT 37`);
      } finally {
        await second.stop();
      }
    } finally {
      rmSync(dataDir, { recursive: true, force: true });
    }
  });

  test('a custom snippet is stored and offered in a console; built-ins are read-only', async ({ page, backend }) => {
    await openApp(page, backend.url);
    await openSidebarProject(page, backend.url, testDatabase());
    const prefix = `zq${Date.now().toString(36)}`;

    await openSettings(page, 'snippets');
    await page.getByTestId('snippet-row').filter({ has: page.locator('.sd-tag:not(.sd-tag-custom)') }).first().getByTestId('snippet-open').click();
    const editor = page.getByTestId('snippet-editor');
    await expect(editor.getByRole('heading')).toHaveText('View snippet');
    await expect(editor.getByTestId('snippet-prefix')).toBeDisabled();
    await expect(editor.getByTestId('snippet-save')).toHaveCount(0);
    await expect(editor.getByTestId('snippet-cancel')).toHaveText('Close');
    await page.keyboard.press('Escape');
    await expect(editor).toHaveCount(0);
    await expect(dialog(page)).toBeVisible();

    await page.getByTestId('snippet-new').click();
    await expect(editor.getByRole('heading')).toHaveText('Edit snippet');
    await expect(editor.getByTestId('snippet-save')).toBeDisabled();
    await editor.getByTestId('snippet-prefix').fill(`  ${prefix}  `);
    await editor.getByTestId('snippet-description').fill('Answer probe');
    await editor.locator('.cm-content').click();
    await page.keyboard.insertText('SELECT 42 AS ${1:answer};');
    mkdirSync(SHOTS, { recursive: true });
    for (const mode of ['light', 'dark'] as const) {
      await page.evaluate((themeMode) => window.__pellory.settings.getState().setThemeMode(themeMode), mode);
      await expect(page.locator('html')).toHaveClass(mode === 'dark' ? /\bdark\b/ : /^(?!.*\bdark\b)/);
      await page.screenshot({ path: `${SHOTS}/snippet-editor-${mode}.png` });
    }
    await editor.getByTestId('snippet-save').click();
    await expect(editor).toHaveCount(0);
    await page.getByTestId('snippet-search').fill(prefix.toUpperCase());
    await expect(page.getByTestId('snippet-row')).toHaveCount(1);
    await expect(page.getByTestId('snippet-row')).toContainText('Answer probe');
    const saved = await page.evaluate(async () => JSON.parse(await window.__pellory.StorageService.LoadJSON('mysql_snippets_global.json')) as unknown[]);
    expect(saved).toContainEqual(expect.objectContaining({ prefix, description: 'Answer probe', body: 'SELECT 42 AS ${1:answer};' }));
    await page.getByTestId('settings-close').click();
    await expect(dialog(page)).toHaveCount(0);

    await page.keyboard.press('Control+t');
    await expect(page.locator('.cm-content')).toBeFocused();
    await page.keyboard.type(prefix);
    const popup = page.locator('.cm-tooltip-autocomplete');
    await expect(popup.locator('li .cm-completionLabel').first()).toHaveText(prefix);
    await page.waitForTimeout(200); // the popup ignores keys in its first moments, as a person's pause
    await page.keyboard.press('Tab');
    await expect.poll(() => page.locator('.cm-content').innerText()).toBe('SELECT 42 AS answer;');

    // Deleting asks first; Escape closes only the question.
    await openSettings(page, 'snippets');
    await page.getByTestId('snippet-search').fill(prefix);
    await page.getByTestId('snippet-delete').click();
    await expect(page.getByTestId('snippet-delete-confirm')).toContainText(`Delete snippet "${prefix}"?`);
    await page.keyboard.press('Escape');
    await expect(page.getByTestId('snippet-delete-confirm')).toHaveCount(0);
    await expect(dialog(page)).toBeVisible();
    await page.getByTestId('snippet-delete').click();
    await page.getByTestId('snippet-delete-confirm-button').click();
    await expect(page.getByTestId('snippet-row')).toHaveCount(0);
    await expect(page.getByTestId('settings-snippets')).toContainText('No snippets found');
    await expect
      .poll(async () => page.evaluate(async () => JSON.parse(await window.__pellory.StorageService.LoadJSON('mysql_snippets_global.json')) as { prefix: string }[]))
      .not.toContainEqual(expect.objectContaining({ prefix }));
  });

  test('every way of closing gives the workspace shortcuts back; each tab in light and dark', async ({ page, backend }) => {
    await openApp(page, backend.url);
    await openSidebarProject(page, backend.url, testDatabase());
    const closers: [string, (page: Page) => Promise<void>][] = [
      ['footer', (p) => p.getByTestId('settings-close').click()],
      ['header', (p) => p.getByTestId('settings-close-x').click()],
      ['beside', (p) => p.getByTestId('settings-backdrop').click({ position: { x: 8, y: 8 } })],
      ['escape', (p) => p.keyboard.press('Escape')],
      ['escape while capturing', async (p) => {
        await p.getByTestId('settings-tab-shortcuts').click();
        await shortcutRow(p, 'saveSql').getByTestId('shortcut-key').click();
        await p.keyboard.press('Escape');
        await p.keyboard.press('Escape');
      }],
    ];
    for (const [index, [, closeDialog]] of closers.entries()) {
      await openSettings(page, 'general');
      await closeDialog(page);
      await expect(dialog(page)).toHaveCount(0);
      await page.keyboard.press('Control+t');
      await expect(workspaceTabs(page)).toHaveCount(index + 1);
    }

    mkdirSync(SHOTS, { recursive: true });
    await openSettings(page, 'general');
    for (const tab of ['general', 'guide', 'editor', 'grid', 'snippets', 'shortcuts', 'about']) {
      await page.getByTestId(`settings-tab-${tab}`).click();
      for (const mode of ['light', 'dark'] as const) {
        await page.evaluate((themeMode) => window.__pellory.settings.getState().setThemeMode(themeMode), mode);
        await expect(page.locator('html')).toHaveClass(mode === 'dark' ? /\bdark\b/ : /^(?!.*\bdark\b)/);
        await page.screenshot({ path: `${SHOTS}/${tab}-${mode}.png` });
      }
    }
  });

  test('Tab and Shift+Tab go round inside the dialog, never into the page behind it', async ({ page, backend }) => {
    await openApp(page, backend.url);
    await openSettings(page, 'general');
    const focusInside = () =>
      page.evaluate(() => document.querySelector('[data-testid="settings-dialog"]')?.contains(document.activeElement) ?? false);
    const stops = new Set<string>();
    for (const key of ['Tab', 'Shift+Tab']) {
      for (let step = 0; step < 40; step += 1) {
        await page.keyboard.press(key);
        expect(await focusInside(), `${key} #${step}`).toBe(true);
        stops.add(await page.evaluate(() => document.activeElement?.outerHTML.slice(0, 80) ?? ''));
      }
    }
    // It went round: more than one control was reached.
    expect(stops.size).toBeGreaterThan(3);
  });

  test('the About tab checks for updates and shows what the backend answered', async ({ page, backend }) => {
    await openApp(page, backend.url);
    const version = await page.evaluate(() => window.__pellory.UpdateService.GetAppVersion());
    await openSettings(page, 'about');
    await expect(page.getByTestId('about-version')).toHaveText(`v${version.replace(/^v/i, '')}`);
    const [expected, message] = await page.evaluate(() =>
      window.__pellory.UpdateService.CheckForUpdates(true).then(
        (info) => [info.updateAvailable ? 'update-banner' : 'update-up-to-date', ''],
        (error: unknown) => ['update-check-error', error instanceof Error ? error.message : String(error)],
      ),
    );
    await page.getByTestId('about-check').click();
    await expect(page.getByTestId(expected)).toBeVisible();
    // A build without a manifest address says so in words, never as a URL error.
    if (expected === 'update-check-error') await expect(page.getByTestId(expected)).toContainText(message);
    if (message) expect(message).toBe('Updates are not configured for this build');
    await expect(page.getByTestId('about-tab-dot')).toHaveCount(expected === 'update-banner' ? 1 : 0);

    // The auto-check box is the backend's setting.
    const before = await page.evaluate(() => window.__pellory.UpdateService.GetAutoCheck());
    await expect(page.getByTestId('about-auto-check')).toBeChecked({ checked: before });
    await page.getByTestId('about-auto-check').click();
    await expect.poll(() => page.evaluate(() => window.__pellory.UpdateService.GetAutoCheck())).toBe(!before);
  });
});
