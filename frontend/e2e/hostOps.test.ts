import type { Page } from '@playwright/test';
import { expect, test } from './backend.ts';
import { openApp } from './pageApi.ts';

test.beforeEach(async ({ page, backend }) => {
  await openApp(page, backend.url);
});

test('browser mode reports its environment', async ({ page }) => {
  const env = await page.evaluate(() => window.__pellory.host('env.info'));
  expect(env.mode).toBe('browser');
  expect(env.os).not.toBe('');
  expect(env.arch).not.toBe('');
  expect(env.homeDir).not.toBe('');
});

const answers: [string, (page: Page) => Promise<void>, (prefill: string) => string][] = [
  [
    'OK returns the edited path',
    async (page) => {
      await page.getByTestId('path-dialog-input').press('End');
      await page.getByTestId('path-dialog-input').pressSequentially('.bak');
      await page.getByTestId('path-dialog-ok').click();
    },
    (prefill) => `${prefill}.bak`,
  ],
  ['Cancel returns nothing', (page) => page.getByTestId('path-dialog-cancel').click(), () => ''],
  ['Escape returns nothing', (page) => page.getByTestId('path-dialog-input').press('Escape'), () => ''],
];

for (const [name, act, expected] of answers) {
  test(`the save dialog asks in the page: ${name}`, async ({ page }) => {
    const home = (await page.evaluate(() => window.__pellory.host('env.info'))).homeDir;
    const chosen = page.evaluate(() => window.__pellory.hostServices.saveFile({ defaultName: 'dump.sql' }));
    const input = page.getByTestId('path-dialog-input');
    const prefill = home.endsWith('/') ? `${home}dump.sql` : `${home}/dump.sql`;
    await expect(input).toHaveValue(prefill);
    await act(page);
    expect(await chosen).toBe(expected(prefill));
    await expect(page.getByTestId('path-dialog')).toHaveCount(0);
  });
}
