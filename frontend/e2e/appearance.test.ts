// Appearance, palette and language: how the page boots, switches and remembers them
// through the real backend's store.

import type { BrowserContext, Page } from '@playwright/test';
import { expect, test } from './backend.ts';
import { shareSession } from './pageApi.ts';

const MAIN_SCRIPT = /\/assets\/index-[^/]*\.js$/;
const CHINESE_CATALOGUE = /\/assets\/zh-CN-[^/]*\.js$/;

/** Opens the page and waits until the settings are loaded and the main view is mounted. */
async function openApp(page: Page, url: string): Promise<void> {
  await page.goto(url);
  await page.waitForFunction(() => window.__pellory?.settings.getState().loaded === true);
  await page.locator('#root > *').first().waitFor();
}

interface RootLook {
  classes: string[];
  bodyTheme: string | undefined;
  bgBase: string;
  textMain: string;
  bodyBackground: string;
  htmlBackground: string;
  colorScheme: string;
  lang: string;
}

function rootLook(page: Page): Promise<RootLook> {
  return page.evaluate(() => {
    const root = document.documentElement;
    const style = getComputedStyle(root);
    return {
      classes: [...root.classList].filter((name) => name === 'dark' || name.startsWith('theme-')).sort(),
      bodyTheme: document.body.dataset.theme,
      bgBase: style.getPropertyValue('--bg-base').trim(),
      textMain: style.getPropertyValue('--text-main').trim(),
      bodyBackground: getComputedStyle(document.body).backgroundColor,
      htmlBackground: style.backgroundColor,
      colorScheme: style.colorScheme,
      lang: root.lang,
    };
  });
}

/** Whether the page shows any catalogue text that only the Chinese catalogue has. */
function showsChinese(page: Page): Promise<boolean> {
  return page.evaluate(() => /[\u4e00-\u9fff]/.test(document.getElementById('root')?.innerText ?? ''));
}

function savedBlob(page: Page, name: string): Promise<string> {
  return page.evaluate((key) => window.__pellory.StorageService.LoadJSON(key), name);
}

async function freshPage(context: BrowserContext): Promise<Page> {
  return context.newPage();
}

test('first start boots light with the jetbrains palette and the detected language', async ({ browser, backend }) => {
  const context = await browser.newContext({ locale: 'en-GB' });
  const page = await freshPage(context);
  const pageErrors: string[] = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));

  await openApp(page, backend.url);
  expect(await rootLook(page)).toStrictEqual({
    classes: ['theme-jetbrains'],
    bodyTheme: 'light',
    bgBase: '#f8f9fb',
    textMain: '#1f2328',
    bodyBackground: 'rgb(248, 249, 251)',
    htmlBackground: 'rgb(248, 249, 251)',
    colorScheme: 'light',
    lang: 'en',
  });
  expect(await page.evaluate(() => document.body.classList.contains('platform-linux'))).toBe(true);
  const state = await page.evaluate(() => {
    const { locale, themeMode, themePalette, editorFontSize, uiScale } = window.__pellory.settings.getState();
    return { locale, themeMode, themePalette, editorFontSize, uiScale };
  });
  expect(state).toStrictEqual({ locale: 'en', themeMode: 'light', themePalette: 'jetbrains', editorFontSize: 13, uiScale: 1 });
  // Nothing is saved until the user changes something, but the mirrors are written.
  expect(await savedBlob(page, 'editor_settings.json')).toBe('[]');
  expect(await page.evaluate(() => localStorage.getItem('pellory-theme-palette'))).toBe('jetbrains');
  expect(await page.evaluate(() => window.__pellory.i18n.t('common.cancel'))).toBe('Cancel');
  expect(pageErrors).toStrictEqual([]);
  await context.close();
});

test('first start on a traditional-Chinese system comes up in Simplified Chinese', async ({ browser, backend }) => {
  const context = await browser.newContext({ locale: 'zh-TW' });
  const page = await freshPage(context);
  await openApp(page, backend.url);
  expect(await page.evaluate(() => window.__pellory.settings.getState().locale)).toBe('zh-CN');
  expect(await page.evaluate(() => window.__pellory.i18n.t('common.cancel'))).toBe('取消');
  expect(await page.evaluate(() => document.documentElement.lang)).toBe('zh-CN');
  await context.close();
});

test('appearance and palette switch at once and survive a reload and a restart', async ({ browser, backend }) => {
  const context = await browser.newContext();
  const page = await freshPage(context);
  await openApp(page, backend.url);

  await page.evaluate(() => window.__pellory.settings.getState().setThemeMode('dark'));
  await expect.poll(() => rootLook(page)).toMatchObject({
    classes: ['dark', 'theme-jetbrains'],
    bodyTheme: 'dark',
    bgBase: '#1e1f22',
    bodyBackground: 'rgb(30, 31, 34)',
    htmlBackground: 'rgb(30, 31, 34)',
    colorScheme: 'dark',
  });

  await page.evaluate(() => window.__pellory.settings.getState().setThemePalette('pearl'));
  await expect.poll(() => rootLook(page)).toMatchObject({ classes: ['dark', 'theme-pearl'], bgBase: '#0f1419', bodyBackground: 'rgb(15, 20, 25)' });
  await page.evaluate(() => window.__pellory.settings.getState().setThemePalette('zinc'));
  await expect.poll(() => rootLook(page)).toMatchObject({ classes: ['dark', 'theme-zinc'], bgBase: '#09090b', textMain: '#fafafa' });

  // Saved through the backend: the record and the window appearance the host reads at start.
  await expect.poll(() => savedBlob(page, 'editor_settings.json').then((text) => JSON.parse(text))).toMatchObject({
    themeMode: 'dark',
    themePalette: 'zinc',
  });
  await expect.poll(() => savedBlob(page, 'window-appearance.json')).toBe('"dark"');

  await page.reload();
  await page.waitForFunction(() => window.__pellory?.settings.getState().loaded === true);
  expect(await rootLook(page)).toMatchObject({ classes: ['dark', 'theme-zinc'], bodyBackground: 'rgb(9, 9, 11)' });

  // A restart with empty local storage: only the backend's copy remains.
  const other = await browser.newContext();
  const restarted = await freshPage(other);
  await openApp(restarted, await shareSession(page, restarted));
  expect(await restarted.evaluate(() => localStorage.getItem('pellory-theme'))).toBe('dark');
  expect(await rootLook(restarted)).toMatchObject({ classes: ['dark', 'theme-zinc'], bgBase: '#09090b', bodyTheme: 'dark' });
  await other.close();
  await context.close();
});

test('the start-up script paints the stored theme before any UI code runs', async ({ browser, backend }) => {
  const context = await browser.newContext();
  const page = await freshPage(context);
  await openApp(page, backend.url);
  await page.evaluate(() => {
    const store = window.__pellory.settings.getState();
    store.setThemeMode('dark');
    store.setThemePalette('vscode');
  });
  await expect.poll(() => savedBlob(page, 'editor_settings.json').then((text) => JSON.parse(text))).toMatchObject({
    themeMode: 'dark',
    themePalette: 'vscode',
  });

  // Without the UI code only the inline script can have painted the page.
  await page.route(MAIN_SCRIPT, (route) => route.abort());
  await page.reload();
  const painted = await page.evaluate(() => ({
    classes: [...document.documentElement.classList].sort(),
    html: getComputedStyle(document.documentElement).backgroundColor,
    body: getComputedStyle(document.body).backgroundColor,
    text: getComputedStyle(document.body).color,
    theme: document.body.dataset.theme,
    scheme: document.documentElement.style.colorScheme,
  }));
  expect(painted).toStrictEqual({
    classes: ['dark', 'theme-vscode'],
    html: 'rgb(30, 30, 30)',
    body: 'rgb(30, 30, 30)',
    text: 'rgb(204, 204, 204)',
    theme: 'dark',
    scheme: 'dark',
  });

  // An unknown palette: zinc's boot colours and no palette class until the store normalises it.
  await page.evaluate(() => {
    localStorage.setItem('pellory-theme', 'light');
    localStorage.setItem('pellory-theme-palette', 'sunset');
  });
  await page.reload();
  expect(
    await page.evaluate(() => ({
      classes: [...document.documentElement.classList].sort(),
      body: getComputedStyle(document.body).backgroundColor,
    })),
  ).toStrictEqual({ classes: [], body: 'rgb(250, 250, 250)' });

  await page.unroute(MAIN_SCRIPT);
  await page.evaluate(() =>
    localStorage.setItem('pellory_settings', JSON.stringify({ themeMode: 'light', themePalette: 'sunset' })),
  );
  await page.reload();
  await page.waitForFunction(() => window.__pellory?.settings.getState().loaded === true);
  // The backend still holds dark + vscode, which wins once loaded.
  await expect.poll(() => rootLook(page)).toMatchObject({ classes: ['dark', 'theme-vscode'], bgBase: '#1e1e1e' });
  expect(await page.evaluate(() => localStorage.getItem('pellory-theme-palette'))).toBe('vscode');
  await context.close();
});

test('system mode follows the operating system preference without a restart', async ({ browser, backend }) => {
  const context = await browser.newContext({ colorScheme: 'light' });
  const page = await freshPage(context);
  await openApp(page, backend.url);
  await page.evaluate(() => window.__pellory.settings.getState().setThemeMode('system'));
  await expect.poll(() => rootLook(page)).toMatchObject({ classes: ['theme-jetbrains'], bodyTheme: 'light' });

  await page.emulateMedia({ colorScheme: 'dark' });
  await expect.poll(() => rootLook(page)).toMatchObject({ classes: ['dark', 'theme-jetbrains'], bodyTheme: 'dark', bgBase: '#1e1f22' });
  await expect.poll(() => savedBlob(page, 'window-appearance.json')).toBe('"dark"');

  await page.emulateMedia({ colorScheme: 'light' });
  await expect.poll(() => rootLook(page)).toMatchObject({ classes: ['theme-jetbrains'], bodyTheme: 'light' });
  await expect.poll(() => savedBlob(page, 'window-appearance.json')).toBe('"light"');

  // With a fixed mode the preference no longer matters.
  await page.evaluate(() => window.__pellory.settings.getState().setThemeMode('light'));
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.evaluate(() => new Promise(requestAnimationFrame));
  expect((await rootLook(page)).classes).toStrictEqual(['theme-jetbrains']);

  // A reload in system mode on a dark system boots dark straight away.
  await page.evaluate(() => window.__pellory.settings.getState().setThemeMode('system'));
  // The backend's copy wins at start, so let the save land before reloading.
  await expect.poll(() => savedBlob(page, 'editor_settings.json').then((text) => JSON.parse(text))).toMatchObject({ themeMode: 'system' });
  await page.reload();
  await page.waitForFunction(() => window.__pellory?.settings.getState().loaded === true);
  expect((await rootLook(page)).classes).toStrictEqual(['dark', 'theme-jetbrains']);
  await context.close();
});

test('fonts and UI scale reach the size tokens and the editor font', async ({ browser, backend }) => {
  const context = await browser.newContext();
  const page = await freshPage(context);
  await openApp(page, backend.url);
  await page.evaluate(() => {
    const store = window.__pellory.settings.getState();
    store.setUiScale(1.25);
    store.setEditorFontSize(16);
    store.setUiFontFamily("'Consolas', 'Courier New', monospace");
  });
  const probe = await page.evaluate(() => {
    const element = document.createElement('div');
    element.style.height = 'var(--row-height-md)';
    document.body.append(element);
    const height = element.getBoundingClientRect().height;
    element.remove();
    const style = getComputedStyle(document.documentElement);
    return {
      height,
      scale: style.getPropertyValue('--ui-scale').trim(),
      editorFontSize: style.getPropertyValue('--editor-font-size').trim(),
      fontSans: style.getPropertyValue('--font-sans').trim(),
      bodyFont: getComputedStyle(document.body).fontFamily,
    };
  });
  expect(probe).toStrictEqual({
    height: 30,
    scale: '1.25',
    editorFontSize: '20px',
    fontSans: "'Consolas', 'Courier New', monospace",
    bodyFont: 'Consolas, "Courier New", monospace',
  });
  await context.close();
});

test('switching the language loads the Chinese catalogue once and is remembered', async ({ browser, backend }) => {
  const context = await browser.newContext({ locale: 'en-US' });
  const page = await freshPage(context);
  const catalogueFetches: string[] = [];
  page.on('request', (request) => {
    if (CHINESE_CATALOGUE.test(new URL(request.url()).pathname)) catalogueFetches.push(request.url());
  });
  await openApp(page, backend.url);
  expect(catalogueFetches).toHaveLength(0);
  expect(await showsChinese(page)).toBe(false);

  await page.evaluate(() => window.__pellory.settings.getState().setLocale('zh-CN'));
  expect(await page.evaluate(() => [window.__pellory.i18n.t('common.cancel'), document.documentElement.lang])).toStrictEqual(['取消', 'zh-CN']);
  await expect.poll(() => showsChinese(page)).toBe(true);
  // Units stay English, with their values filled in.
  expect(await page.evaluate(() => window.__pellory.i18n.t('common.rows', { count: 7 }))).toBe('7 rows');

  await page.evaluate(() => window.__pellory.settings.getState().setLocale('en'));
  await expect.poll(() => showsChinese(page)).toBe(false);
  await page.evaluate(() => window.__pellory.settings.getState().setLocale('zh-CN'));
  await expect.poll(() => showsChinese(page)).toBe(true);
  expect(catalogueFetches).toHaveLength(1);

  await expect.poll(() => savedBlob(page, 'editor_settings.json').then((text) => JSON.parse(text).locale)).toBe('zh-CN');
  expect(await page.evaluate(() => localStorage.getItem('pellory-locale'))).toBe('zh-CN');

  // The first screen after a restart is already Chinese: the catalogue is in before mounting.
  const other = await browser.newContext({ locale: 'en-US' });
  const restarted = await freshPage(other);
  await restarted.goto(await shareSession(page, restarted));
  await restarted.locator('#root > *').first().waitFor();
  expect(await restarted.evaluate(() => window.__pellory.i18n.language)).toBe('zh-CN');
  expect(await showsChinese(restarted)).toBe(true);
  await other.close();
  await context.close();
});
