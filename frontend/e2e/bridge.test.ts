import { methodId } from '../src/bridge/fnv1a.ts';
import { expect, requireEnv, startBackend, test } from './backend.ts';
import { openApp, type CallFailure } from './pageApi.ts';

test.describe('bridge round trips', () => {
  test.beforeEach(async ({ page, backend }) => {
    await openApp(page, backend.url);
  });

  const values: [string, unknown][] = [
    ['non-ASCII text', 'héllo wörld — 数据库 🐬 ñ'],
    ['empty text', ''],
    ['object', { id: 'c1', port: 3306, tags: ['a', 'ü'], nested: { ok: true, none: null, list: [1.5, -2, 'x'] } }],
    ['list with null', [null, 0, false, '']],
    // Bytes that are not UTF-8 travel as lone surrogates U+DC80..U+DCFF and come back the same.
    ['raw bytes', 'a\udc80b\udcffc'],
  ];
  for (const [name, value] of values) {
    test(`Echo returns ${name} unchanged`, async ({ page }) => {
      const echoed = await page.evaluate((v) => window.__pellory.TestService.Echo(v), value);
      expect(echoed).toStrictEqual(value);
    });
  }

  test('a 64 MiB argument crosses both ways', async ({ page }) => {
    test.setTimeout(120_000);
    const outcome = await page.evaluate(async () => {
      const size = 64 * 1024 * 1024;
      const text = 'pellory-'.repeat(size / 8);
      const echoed = await window.__pellory.TestService.Echo(text);
      return typeof echoed === 'string' ? { length: echoed.length, same: echoed === text } : { length: -1, same: false };
    });
    expect(outcome).toStrictEqual({ length: 64 * 1024 * 1024, same: true });
  });

  test('backend errors reject with their message and kind', async ({ page }) => {
    const ids = {
      echo: methodId('TestService', 'Echo'),
      misspelt: methodId('DBService', 'Conect'),
    };
    const outcomes = await page.evaluate(async ({ echo, misspelt }) => {
      const api = window.__pellory;
      const attempt = async (run: () => Promise<unknown>) => {
        try {
          return { failed: false, value: await run() };
        } catch (error) {
          const e = error as Error & { kind?: string };
          return { failed: true, name: e.name, message: e.message, kind: e.kind };
        }
      };
      return {
        fail: await attempt(() => api.TestService.Fail('it broke: ünïcode')),
        panic: await attempt(() => api.TestService.Panic()),
        count: await attempt(() => api.bridge.call(echo, [])),
        unknown: await attempt(() => api.bridge.call(misspelt, [])),
        after: await attempt(() => api.TestService.Echo('still here')),
      };
    }, ids);

    expect(outcomes.fail).toStrictEqual({ failed: true, name: 'BridgeError', message: 'it broke: ünïcode', kind: 'RuntimeError' });
    expect(outcomes.panic).toMatchObject({ failed: true, kind: 'RuntimeError' });
    expect((outcomes.panic as CallFailure).message).toMatch(/^pellory\/internal\/service\.TestService\.Panic: panic: /);
    expect(outcomes.count).toStrictEqual({
      failed: true,
      name: 'BridgeError',
      message: 'pellory/internal/service.TestService.Echo expects 1 arguments, got 0',
      kind: 'TypeError',
    });
    expect(outcomes.unknown).toMatchObject({ failed: true, message: `unknown bound method id ${ids.misspelt}` });
    expect(outcomes.after).toStrictEqual({ failed: false, value: 'still here' });
  });

  test('the clock event shows and keeps changing', async ({ page }) => {
    const clock = page.getByTestId('clock-time');
    // RFC 1123 with a zone abbreviation, e.g. "Mon, 02 Jan 2006 15:04:05 MST".
    const rfc1123 = /^[A-Z][a-z]{2}, \d{2} [A-Z][a-z]{2} \d{4} \d{2}:\d{2}:\d{2} \S+$/;
    await expect(clock).toHaveText(rfc1123, { timeout: 5_000 });
    const first = await clock.textContent();
    await expect(clock).not.toHaveText(first ?? '', { timeout: 5_000 });
    await expect(clock).toHaveText(rfc1123);
  });

  test('Stop cancels the long call at once and the backend goes on', async ({ page }) => {
    const status = page.getByTestId('long-call-status');
    await page.getByTestId('long-call-start').click();
    await expect(status).toHaveAttribute('data-state', 'running');
    await page.waitForTimeout(300);

    const stoppedAt = Date.now();
    await page.getByTestId('long-call-stop').click();
    await expect(status).toHaveAttribute('data-state', 'cancelled', { timeout: 1_000 });
    expect(Date.now() - stoppedAt).toBeLessThan(1_000);
    await expect(status).toHaveText('Cancelled');

    // The cancelled call ended on the backend; a fresh one can start and be stopped too.
    expect(await page.evaluate(() => window.__pellory.TestService.Echo('after cancel'))).toBe('after cancel');
    const sleepResult = await page.evaluate(() => window.__pellory.TestService.Sleep(50));
    expect(sleepResult).toBe(true);
  });
});

test('the production backend refuses the test-only call and the page shows why', async ({ page }) => {
  test.skip(!process.env.PELLORY_BIN, 'PELLORY_BIN is not set');
  const backend = await startBackend(requireEnv('PELLORY_BIN'));
  try {
    await openApp(page, backend.url);
    await expect(page.getByTestId('app-version')).toHaveText('3.4.0');
    await page.getByTestId('long-call-start').click();
    const status = page.getByTestId('long-call-status');
    await expect(status).toHaveAttribute('data-state', 'error');
    await expect(status).toHaveText(`unknown bound method id ${methodId('TestService', 'Sleep')}`);
  } finally {
    await backend.stop();
  }
});
