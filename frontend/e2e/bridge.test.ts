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

  test('the clock event arrives and keeps changing', async ({ page }) => {
    await page.evaluate(() => {
      const seen: string[] = [];
      Object.assign(window, { __clockTicks: seen });
      window.__pellory.bridge.onEvent('time', (event) => {
        seen.push(typeof event.data === 'string' ? event.data : JSON.stringify(event.data));
      });
    });
    const ticks = () => page.evaluate(() => (window as unknown as { __clockTicks: string[] }).__clockTicks);
    // RFC 1123 with a zone abbreviation, e.g. "Mon, 02 Jan 2006 15:04:05 MST".
    const rfc1123 = /^[A-Z][a-z]{2}, \d{2} [A-Z][a-z]{2} \d{4} \d{2}:\d{2}:\d{2} \S+$/;
    await expect.poll(async () => (await ticks()).length, { timeout: 5_000 }).toBeGreaterThanOrEqual(1);
    await expect.poll(async () => new Set(await ticks()).size, { timeout: 5_000 }).toBeGreaterThanOrEqual(2);
    for (const tick of await ticks()) expect(tick).toMatch(rfc1123);
  });

  test('Stop cancels the long call at once and the backend goes on', async ({ page }) => {
    await page.evaluate(() => {
      const call = window.__pellory.TestService.Sleep(30_000);
      const outcome = call.then(
        () => ({ state: 'done', name: '' }),
        (error: Error) => ({ state: 'rejected', name: error.name }),
      );
      Object.assign(window, { __longCall: { call, outcome } });
    });
    await page.waitForTimeout(300);

    const stoppedAt = Date.now();
    const outcome = await page.evaluate(() => {
      const { call, outcome } = (window as unknown as { __longCall: { call: { cancel(reason?: unknown): void }; outcome: Promise<unknown> } }).__longCall;
      call.cancel('manual-stop');
      return outcome;
    });
    expect(Date.now() - stoppedAt).toBeLessThan(1_000);
    expect(outcome).toStrictEqual({ state: 'rejected', name: 'CancelError' });

    // The cancelled call ended on the backend; a fresh one can start and be stopped too.
    expect(await page.evaluate(() => window.__pellory.TestService.Echo('after cancel'))).toBe('after cancel');
    const sleepResult = await page.evaluate(() => window.__pellory.TestService.Sleep(50));
    expect(sleepResult).toBe(true);
  });
});

test('the production backend refuses the test-only call and says why', async ({ page }) => {
  test.skip(!process.env.PELLORY_BIN, 'PELLORY_BIN is not set');
  const backend = await startBackend(requireEnv('PELLORY_BIN'));
  try {
    await openApp(page, backend.url);
    expect(await page.evaluate(() => window.__pellory.UpdateService.GetAppVersion())).toBe('3.4.0');
    const refusal = await page.evaluate(() =>
      window.__pellory.TestService.Sleep(30_000).then(
        () => 'answered',
        (error: Error) => error.message,
      ),
    );
    expect(refusal).toBe(`unknown bound method id ${methodId('TestService', 'Sleep')}`);
  } finally {
    await backend.stop();
  }
});
