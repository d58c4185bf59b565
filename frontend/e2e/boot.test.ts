import { request as httpRequest, type IncomingHttpHeaders } from 'node:http';
import { expect, test, type Backend } from './backend.ts';
import { openApp } from './pageApi.ts';

test('boots from the token URL, drops the token and reaches the backend', async ({ page, backend }) => {
  const pageErrors: string[] = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));
  const sockets: string[] = [];
  page.on('websocket', (socket) => sockets.push(socket.url()));

  await openApp(page, backend.url);
  await expect(page.getByTestId('welcome-screen')).toBeVisible();
  expect(await page.evaluate(() => window.__pellory.UpdateService.GetAppVersion())).toBe('3.4.0');
  // The socket the start-up script opened is the one the UI goes on using.
  expect(sockets).toStrictEqual([`${backend.origin.replace(/^http/, 'ws')}/bridge`]);
  expect(new URL(page.url()).searchParams.has('token')).toBe(false);
  expect(new URL(page.url()).origin).toBe(backend.origin);
  expect(pageErrors).toStrictEqual([]);
});

test('a browser without the token gets 403', async ({ browser, backend }) => {
  const context = await browser.newContext();
  const page = await context.newPage();
  const response = await page.goto(`${backend.origin}/`);
  expect(response?.status()).toBe(403);
  await expect(page.getByTestId('main-view')).toHaveCount(0);
  await context.close();
});

interface Answer {
  /** 0 when the connection ended without an answer. */
  status: number;
  headers: IncomingHttpHeaders;
  error?: string;
}

/** A raw request, so that Host, Origin and Cookie are exactly what the case says. */
function rawRequest(backend: Backend, path: string, headers: Record<string, string>): Promise<Answer> {
  return new Promise((resolve) => {
    // A fresh connection per case: a reused one may already be closed by an earlier refusal.
    const req = httpRequest({ host: '127.0.0.1', port: backend.port, path, method: 'GET', headers, setHost: false, agent: false });
    req.on('response', (res) => {
      res.resume();
      resolve({ status: res.statusCode ?? 0, headers: res.headers });
    });
    // A WebSocket upgrade that is accepted answers 101 through this event instead.
    req.on('upgrade', (res, socket) => {
      socket.destroy();
      resolve({ status: res.statusCode ?? 101, headers: res.headers });
    });
    req.on('error', (error) => resolve({ status: 0, headers: {}, error: error.message }));
    req.setTimeout(10_000, () => req.destroy(new Error('no answer within 10 s')));
    req.end();
  });
}

async function sessionCookie(backend: Backend): Promise<string> {
  const { pathname, search } = new URL(backend.url);
  const answer = await rawRequest(backend, pathname + search, { Host: `127.0.0.1:${backend.port}` });
  expect(answer.status, 'the token URL redirects').toBeGreaterThanOrEqual(300);
  expect(answer.status).toBeLessThan(400);
  const cookie = answer.headers['set-cookie']?.[0];
  expect(cookie, 'the token URL sets a cookie').toBeTruthy();
  expect(cookie).toMatch(/HttpOnly/i);
  expect(cookie).toMatch(/SameSite=Strict/i);
  return (cookie ?? '').split(';')[0] ?? '';
}

const wsHeaders = {
  Connection: 'Upgrade',
  Upgrade: 'websocket',
  'Sec-WebSocket-Version': '13',
  'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==',
};

type Case = [name: string, path: string, headers: (cookie: string, host: string, origin: string) => Record<string, string>, status: number];

const cases: Case[] = [
  ['page with cookie', '/', (cookie, host) => ({ Host: host, Cookie: cookie }), 200],
  ['page without cookie', '/', (_c, host) => ({ Host: host }), 403],
  ['page with a wrong token', '/?token=not-the-token', (_c, host) => ({ Host: host }), 403],
  ['page with a forged cookie', '/', (cookie, host) => ({ Host: host, Cookie: cookie.replace(/=.*/, '=forged') }), 403],
  ['page from a foreign origin', '/', (cookie, host) => ({ Host: host, Cookie: cookie, Origin: 'http://evil.test' }), 403],
  ['page under another host name', '/', (cookie) => ({ Host: 'evil.test', Cookie: cookie }), 403],
  ['bridge with cookie and origin', '/bridge', (cookie, host, origin) => ({ ...wsHeaders, Host: host, Cookie: cookie, Origin: origin }), 101],
  ['bridge without cookie', '/bridge', (_c, host, origin) => ({ ...wsHeaders, Host: host, Origin: origin }), 403],
  ['bridge from a foreign origin', '/bridge', (cookie, host) => ({ ...wsHeaders, Host: host, Cookie: cookie, Origin: 'http://evil.test' }), 403],
  ['bridge without origin', '/bridge', (cookie, host) => ({ ...wsHeaders, Host: host, Cookie: cookie }), 403],
  ['bridge under another host name', '/bridge', (cookie, _h, origin) => ({ ...wsHeaders, Host: 'localhost', Cookie: cookie, Origin: origin }), 403],
];

test('the server admits only its own page', async ({ backend }) => {
  const cookie = await sessionCookie(backend);
  const host = `127.0.0.1:${backend.port}`;
  const outcomes: string[] = [];
  const expected: string[] = [];
  for (const [name, path, headers, status] of cases) {
    const answer = await rawRequest(backend, path, headers(cookie, host, backend.origin));
    outcomes.push(`${name}: ${answer.status}${answer.error ? ` (${answer.error})` : ''}`);
    expected.push(`${name}: ${status}`);
  }
  expect(outcomes).toStrictEqual(expected);
});
