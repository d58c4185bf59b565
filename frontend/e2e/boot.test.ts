import { createServer, type Server } from 'node:http';
import { connect, type AddressInfo } from 'node:net';
import { bridgeProtocols, SESSION_STORAGE_KEY } from '../src/bridge/session.ts';
import { expect, test, type Backend } from './backend.ts';
import { openApp } from './pageApi.ts';

test('boots from the token URL, trades the token, drops it and reaches the backend', async ({ page, backend }) => {
  const pageErrors: string[] = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));
  const sockets: string[] = [];
  page.on('websocket', (socket) => sockets.push(socket.url()));
  // Anything the page's policy blocks (an inline script without its hash, a foreign connection).
  await page.addInitScript(() => {
    const seen: string[] = [];
    Object.assign(window, { __policyViolations: seen });
    document.addEventListener('securitypolicyviolation', (event) => seen.push(`${event.violatedDirective} ${event.blockedURI}`));
  });

  await openApp(page, backend.url);
  await expect(page.getByTestId('welcome-screen')).toBeVisible();
  expect(await page.evaluate(() => window.__pellory.UpdateService.GetAppVersion())).toBe('3.4.0');
  // The socket the start-up script opened is the one the UI goes on using.
  expect(sockets).toStrictEqual([`${backend.origin.replace(/^http/, 'ws')}/bridge`]);
  expect(new URL(page.url()).searchParams.has('token')).toBe(false);
  expect(new URL(page.url()).origin).toBe(backend.origin);
  // The credential stays in the page: no cookie that the browser would send to other local ports.
  expect(await page.context().cookies()).toStrictEqual([]);
  expect(await page.evaluate((key) => sessionStorage.getItem(key), SESSION_STORAGE_KEY)).toMatch(/^[0-9a-f]{64}$/);

  // A reload goes on with the kept credential.
  await page.reload();
  await page.locator('[data-testid="main-view"][data-connections-loaded="true"]').waitFor();
  expect(await page.evaluate(() => window.__pellory.UpdateService.GetAppVersion())).toBe('3.4.0');
  expect(await page.evaluate(() => (window as unknown as { __policyViolations: string[] }).__policyViolations)).toStrictEqual([]);
  expect(pageErrors).toStrictEqual([]);
});

for (const [name, address] of [
  ['without the token', (backend: Backend) => `${backend.origin}/`],
  ['with the token already traded by another tab', (backend: Backend) => backend.url],
] as const) {
  test(`a browser ${name} gets the page but no bridge`, async ({ browser, page, backend }) => {
    await openApp(page, backend.url);
    const context = await browser.newContext();
    const other = await context.newPage();
    const response = await other.goto(address(backend));
    expect(response?.status()).toBe(200);
    const outcome = await other.evaluate(() =>
      window.__pellory.UpdateService.GetAppVersion().then(
        () => 'answered',
        (error: Error) => error.message,
      ),
    );
    expect(outcome).toBe('bridge connection closed');
    await context.close();
  });
}

interface Answer {
  /** 0 when the connection ended without an answer. */
  status: number;
  headers: Record<string, string>;
  body: string;
}

type Headers = Record<string, string | string[]>;

/**
 * A request written byte for byte over a fresh connection, so that Host, Origin and the rest are
 * exactly what the case says, twice where it says so (an HTTP client library would not allow that).
 */
function rawRequest(backend: Backend, method: string, path: string, headers: Headers, body = ''): Promise<Answer> {
  const lines = [`${method} ${path} HTTP/1.1`];
  if (!('Connection' in headers)) lines.push('Connection: close');
  for (const [name, value] of Object.entries(headers)) {
    for (const one of Array.isArray(value) ? value : [value]) lines.push(`${name}: ${one}`);
  }
  if (method !== 'GET') lines.push(`Content-Length: ${Buffer.byteLength(body)}`);
  return new Promise((resolve) => {
    const socket = connect(backend.port, '127.0.0.1');
    let received = Buffer.alloc(0);
    let answered = false;
    const finish = (answer: Answer) => {
      if (answered) return;
      answered = true;
      socket.destroy();
      resolve(answer);
    };
    const parse = (complete: boolean) => {
      const text = received.toString('utf8');
      const end = text.indexOf('\r\n\r\n');
      if (end < 0) return complete ? finish({ status: 0, headers: {}, body: '' }) : undefined;
      const [statusLine = '', ...fields] = text.slice(0, end).split('\r\n');
      const headerMap: Record<string, string> = {};
      for (const field of fields) {
        const colon = field.indexOf(':');
        headerMap[field.slice(0, colon).trim().toLowerCase()] = field.slice(colon + 1).trim();
      }
      const status = Number(statusLine.split(' ')[1] ?? 0);
      const rest = text.slice(end + 4);
      const length = Number(headerMap['content-length'] ?? 0);
      // An accepted upgrade stays open: its status line and headers are the whole answer.
      if (status === 101 || complete || Buffer.byteLength(rest) >= length) finish({ status, headers: headerMap, body: rest });
    };
    socket.on('data', (chunk: Buffer) => {
      received = Buffer.concat([received, chunk]);
      parse(false);
    });
    socket.on('end', () => parse(true));
    socket.on('error', () => parse(true));
    socket.setTimeout(10_000, () => parse(true));
    socket.write(`${lines.join('\r\n')}\r\n\r\n${body}`);
  });
}

function trade(backend: Backend, token: string, headers: Headers): Promise<Answer> {
  return rawRequest(backend, 'POST', '/session', { 'Content-Type': 'application/json', ...headers }, JSON.stringify({ token }));
}

const wsHeaders = {
  Connection: 'Upgrade',
  Upgrade: 'websocket',
  'Sec-WebSocket-Version': '13',
  'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==',
};

type Case = [name: string, path: string, headers: (session: string, host: string, origin: string) => Headers, status: number];

const cases: Case[] = [
  ['page', '/', (_s, host) => ({ Host: host }), 200],
  ['page under another host name', '/', (_s) => ({ Host: 'evil.test' }), 403],
  ['page from a foreign origin', '/', (_s, host) => ({ Host: host, Origin: 'http://evil.test' }), 403],
  ['page with two Host headers', '/', (_s, host) => ({ Host: [host, host] }), 400],
  ['page with two Origin headers', '/', (_s, host, origin) => ({ Host: host, Origin: [origin, origin] }), 400],
  ['bridge with the credential', '/bridge', (s, host, origin) => ({ ...wsHeaders, Host: host, Origin: origin, 'Sec-WebSocket-Protocol': bridgeProtocols(s).join(', ') }), 101],
  ['bridge without credential', '/bridge', (_s, host, origin) => ({ ...wsHeaders, Host: host, Origin: origin, 'Sec-WebSocket-Protocol': 'pellory' }), 403],
  ['bridge with a forged credential', '/bridge', (s, host, origin) => ({ ...wsHeaders, Host: host, Origin: origin, 'Sec-WebSocket-Protocol': bridgeProtocols(s.replace(/.$/, (c) => (c === '0' ? '1' : '0'))).join(', ') }), 403],
  ['bridge with the credential as a cookie', '/bridge', (s, host, origin) => ({ ...wsHeaders, Host: host, Origin: origin, Cookie: `pellory_session=${s}` }), 403],
  ['bridge from a foreign origin', '/bridge', (s, host) => ({ ...wsHeaders, Host: host, Origin: 'http://evil.test', 'Sec-WebSocket-Protocol': bridgeProtocols(s).join(', ') }), 403],
  ['bridge without origin', '/bridge', (s, host) => ({ ...wsHeaders, Host: host, 'Sec-WebSocket-Protocol': bridgeProtocols(s).join(', ') }), 403],
  ['bridge under another host name', '/bridge', (s, _h, origin) => ({ ...wsHeaders, Host: 'localhost', Origin: origin, 'Sec-WebSocket-Protocol': bridgeProtocols(s).join(', ') }), 403],
  ['bridge with two Host headers', '/bridge', (s, host, origin) => ({ ...wsHeaders, Host: [host, 'evil.test'], Origin: origin, 'Sec-WebSocket-Protocol': bridgeProtocols(s).join(', ') }), 400],
];

test('the token is traded once and the server admits only its own page', async ({ backend }) => {
  const host = `127.0.0.1:${backend.port}`;
  const token = new URL(backend.url).searchParams.get('token') ?? '';
  expect((await trade(backend, token, { Host: host, Origin: 'http://evil.test' })).status, 'a foreign page cannot trade').toBe(403);
  const first = await trade(backend, token, { Host: host, Origin: backend.origin });
  expect(first.status).toBe(200);
  expect(first.headers['set-cookie']).toBeUndefined();
  const session = (JSON.parse(first.body) as { session: string }).session;
  expect(session).toMatch(/^[0-9a-f]{64}$/);
  expect((await trade(backend, token, { Host: host, Origin: backend.origin })).status, 'the second trade').toBe(403);

  const outcomes: string[] = [];
  const expected: string[] = [];
  for (const [name, path, headers, status] of cases) {
    const answer = await rawRequest(backend, 'GET', path, headers(session, host, backend.origin));
    outcomes.push(`${name}: ${answer.status}`);
    expected.push(`${name}: ${status}`);
  }
  expect(outcomes).toStrictEqual(expected);

  const page = await rawRequest(backend, 'GET', '/', { Host: host });
  expect(page.headers['content-security-policy']).toContain("frame-ancestors 'none'");
  expect(page.headers['content-security-policy']).toMatch(/script-src 'self' 'sha256-[^']+' 'sha256-[^']+';/);
  expect(page.headers['x-frame-options']).toBe('DENY');
  expect(page.headers['referrer-policy']).toBe('no-referrer');
});

/** Another local web server, as any program of the user may run one. */
async function foreignServer(html: string): Promise<{ origin: string; server: Server }> {
  const server = createServer((_req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(html);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { origin: `http://127.0.0.1:${(server.address() as AddressInfo).port}`, server };
}

test("another local server's page can neither frame the app nor open its bridge", async ({ page, backend }) => {
  await openApp(page, backend.url);
  const session = await page.evaluate((key) => sessionStorage.getItem(key), SESSION_STORAGE_KEY);
  const { origin, server } = await foreignServer(`<iframe id="app" src="${backend.origin}/"></iframe>`);
  try {
    // Same browser, same profile: whatever the browser would hand to another port, this page gets.
    const foreign = await page.context().newPage();
    await foreign.goto(`${origin}/`);
    await foreign.locator('#app').waitFor();
    const frame = foreign.frames().find((f) => f !== foreign.mainFrame());
    expect(await frame?.locator('#root').count(), 'the framed app does not render').toBe(0);

    const attempts = await foreign.evaluate(
      async ({ bridge, session: stolen }) => {
        const open = (protocols: string[]) =>
          new Promise<string>((resolve) => {
            const socket = new WebSocket(bridge, protocols);
            socket.onopen = () => resolve('opened');
            socket.onclose = () => resolve('refused');
          });
        return {
          plain: await open(['pellory']),
          // Even a stolen credential does not help a page of another origin.
          stolen: await open(['pellory', `pellory.session.${stolen}`]),
        };
      },
      { bridge: `${backend.origin.replace(/^http/, 'ws')}/bridge`, session },
    );
    expect(attempts).toStrictEqual({ plain: 'refused', stolen: 'refused' });
  } finally {
    server.close();
  }
});
