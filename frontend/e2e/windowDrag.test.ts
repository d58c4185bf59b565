// The project strip and the connections pane header stand in for the missing title bar.

import { expect, test } from './backend.ts';
import { openApp } from './pageApi.ts';

test('presses on the empty parts of the title bars move the window; double clicks maximise', async ({ page, backend }) => {
  await openApp(page, backend.url);
  // Count what the page asks of the host (in a browser tab these would do nothing anyway).
  await page.evaluate(() => {
    const calls: string[] = [];
    const services = window.__pellory.hostServices;
    services.startWindowDrag = async () => {
      calls.push('drag');
    };
    services.toggleMaximise = async () => {
      calls.push('maximise');
    };
    Object.assign(window, { __windowCalls: calls });
  });
  const calls = () => page.evaluate(() => (window as unknown as { __windowCalls: string[] }).__windowCalls.slice());

  const strip = page.locator('.top-strip');
  const box = await strip.boundingBox();
  if (!box) throw new Error('no top strip');
  await page.mouse.move(box.x + box.width / 3, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.up();
  await expect.poll(calls).toEqual(['drag']);

  await page.mouse.dblclick(box.x + box.width / 3, box.y + box.height / 2);
  await expect.poll(calls).toEqual(['drag', 'drag', 'maximise']);

  await page.locator('.conn-pane-header').click({ position: { x: 4, y: 4 } });
  await expect.poll(calls).toEqual(['drag', 'drag', 'maximise', 'drag']);

  // Buttons in those bars keep their own meaning.
  // Each opens its dialog (loaded on first use): wait for it before Escape closes it.
  const dialog = page.getByRole('dialog');
  for (const button of [page.locator('.top-strip button').last(), page.locator('.conn-pane-header button').first()]) {
    await button.click();
    await expect(dialog).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(dialog).toHaveCount(0);
  }
  expect(await calls()).toEqual(['drag', 'drag', 'maximise', 'drag']);
});
