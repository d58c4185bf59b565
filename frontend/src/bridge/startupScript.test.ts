// The start-up script of index.html: it trades the launch token, keeps the credential and opens
// the first bridge socket. It runs here with stand-ins for the browser objects it uses.

import { describe, expect, it } from 'vitest';
import indexHtml from '../../index.html?raw';
import type { EarlyBridge } from './earlySocket.ts';
import { bridgeProtocols, SESSION_STORAGE_KEY } from './session.ts';

const script = /<script id="pellory-early-bridge">([\s\S]*?)<\/script>/.exec(indexHtml)?.[1] ?? '';

interface Outcome {
  early: EarlyBridge;
  posts: { url: string; body: unknown; contentType: string }[];
  address: string;
  stored: string | null;
  sockets: { url: string; protocols: string[] }[];
}

type Trade = { status: number; body?: unknown } | 'network-error';

async function boot(search: string, stored: string | null, trade: Trade): Promise<Outcome> {
  const storage = new Map<string, string>(stored === null ? [] : [[SESSION_STORAGE_KEY, stored]]);
  const outcome: Omit<Outcome, 'early'> = { posts: [], address: `/${search}#tab`, stored: null, sockets: [] };
  const sandbox: Record<string, unknown> = {
    URLSearchParams,
    location: { protocol: 'http:', host: '127.0.0.1:9', pathname: '/', search, hash: '#tab' },
    history: {
      state: null,
      replaceState: (_state: unknown, _title: string, url: string) => (outcome.address = url),
    },
    sessionStorage: {
      getItem: (key: string) => storage.get(key) ?? null,
      setItem: (key: string, value: string) => storage.set(key, value),
    },
    fetch: async (url: string, init: { body: string; headers: Record<string, string> }) => {
      outcome.posts.push({ url, body: JSON.parse(init.body), contentType: init.headers['Content-Type'] ?? '' });
      if (trade === 'network-error') throw new Error('offline');
      return { ok: trade.status === 200, json: async () => trade.body };
    },
    WebSocket: class {
      onmessage: unknown = null;
      constructor(url: string, protocols: string[]) {
        outcome.sockets.push({ url, protocols });
      }
    },
  };
  sandbox.window = sandbox;
  const names = Object.keys(sandbox);
  // The script's free names resolve to the stand-ins.
  new Function(...names, script)(...names.map((name) => sandbox[name]));
  const early = sandbox.__pelloryEarlyBridge as EarlyBridge;
  await early.ready;
  outcome.stored = storage.get(SESSION_STORAGE_KEY) ?? null;
  return { early, ...outcome };
}

const socket = (session: string) => [{ url: 'ws://127.0.0.1:9/bridge', protocols: bridgeProtocols(session) }];

describe('the start-up script', () => {
  it('trades the token once, keeps the credential, drops the token from the address and opens the socket', async () => {
    const outcome = await boot('?x=1&token=T0&y=2', null, { status: 200, body: { session: 'S1' } });
    expect(outcome.posts).toStrictEqual([{ url: '/session', body: { token: 'T0' }, contentType: 'application/json' }]);
    expect(outcome.address).toBe('/?x=1&y=2#tab');
    expect(outcome.stored).toBe('S1');
    expect(outcome.sockets).toStrictEqual(socket('S1'));
    expect(outcome.early.session).toBe('S1');
  });

  const cases: [name: string, search: string, stored: string | null, trade: Trade, session: string | null][] = [
    ['a reload uses the stored credential without a trade', '', 'S0', { status: 200, body: { session: 'never' } }, 'S0'],
    ['a spent token falls back to the stored credential', '?token=T0', 'S0', { status: 403 }, 'S0'],
    ['a failed trade falls back to the stored credential', '?token=T0', 'S0', 'network-error', 'S0'],
    ['a spent token in a fresh tab opens nothing', '?token=T0', null, { status: 403 }, null],
    ['an answer without a credential opens nothing', '?token=T0', null, { status: 200, body: { other: 1 } }, null],
    ['no token and nothing stored opens nothing', '', null, { status: 200, body: { session: 'never' } }, null],
  ];
  it.each(cases)('%s', async (_name, search, stored, trade, session) => {
    const outcome = await boot(search, stored, trade);
    expect(outcome.posts).toHaveLength(search.includes('token=') ? 1 : 0);
    expect(outcome.address).toBe('/#tab');
    expect(outcome.stored).toBe(stored);
    expect(outcome.sockets).toStrictEqual(session === null ? [] : socket(session));
    expect(outcome.early.session).toBe(session);
  });
});
