import { describe, expect, it } from 'vitest';
import { BridgeClient } from './client.ts';
import { adoptEarlySocket, type EarlyBridge } from './earlySocket.ts';
import { FakeServer } from './testing/fakeSocket.ts';

const URL = 'ws://127.0.0.1:1/bridge';

/** The parts of a browser WebSocket the start-up script and the adoption use. */
class EarlyWebSocket {
  readyState = 0;
  onopen: (() => void) | null = null;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onclose: (() => void) | null = null;
  readonly sent: string[] = [];
  closeCalls = 0;

  constructor(readonly url: string) {}

  send(data: string): void {
    if (this.readyState !== 1) throw new Error('send on a socket that is not open');
    this.sent.push(data);
  }
  close(): void {
    this.closeCalls += 1;
    this.readyState = 3;
  }
  open(): void {
    this.readyState = 1;
    this.onopen?.();
  }
  receive(message: unknown): void {
    this.onmessage?.({ data: JSON.stringify(message) });
  }
}

/** A slot as the start-up script leaves it, with its message buffering. */
function earlySlot(url = URL) {
  const socket = new EarlyWebSocket(url);
  const early: EarlyBridge = { socket: socket as unknown as WebSocket, messages: [], session: 'c' };
  socket.onmessage = (event) => early.messages.push(event.data);
  return { socket, early, slot: { __pelloryEarlyBridge: early } as { __pelloryEarlyBridge?: EarlyBridge } };
}

/** A slot while the script still trades the launch token: `finish` opens the socket (or not). */
function tradingSlot() {
  let settle!: () => void;
  const early: EarlyBridge = { socket: null, messages: [], session: null, ready: new Promise<void>((resolve) => (settle = resolve)) };
  const socket = new EarlyWebSocket(URL);
  const finish = (withSocket: boolean) => {
    if (withSocket) {
      early.socket = socket as unknown as WebSocket;
      early.session = 'traded';
      socket.onmessage = (event) => early.messages.push(event.data);
    }
    settle();
  };
  return { socket, finish, slot: { __pelloryEarlyBridge: early } as { __pelloryEarlyBridge?: EarlyBridge } };
}

function clientWith(slot: { __pelloryEarlyBridge?: EarlyBridge }) {
  const server = new FakeServer();
  const client = new BridgeClient({
    url: () => URL,
    socketFactory: (url, handlers) => adoptEarlySocket(url, handlers, server.factory, slot) ?? server.factory(url, handlers),
  });
  return { server, client };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('adopting the socket the start-up script opened', () => {
  it('sends queued calls once it opens and answers them', async () => {
    const { socket, slot } = earlySlot();
    const { server, client } = clientWith(slot);
    const call = client.call(7, ['x']);
    expect(slot.__pelloryEarlyBridge).toBeUndefined();
    expect(socket.sent).toStrictEqual([]);

    socket.open();
    const sent = JSON.parse(socket.sent[0] ?? '{}') as { id: string; method: number };
    expect(sent.method).toBe(7);
    socket.receive({ type: 'result', id: sent.id, value: 'done' });
    await expect(call).resolves.toBe('done');
    expect(server.sockets).toHaveLength(0);
  });

  it('hands over the events that arrived before the client, in order, then the later ones', async () => {
    const { socket, slot } = earlySlot();
    socket.open();
    socket.receive({ type: 'event', name: 'tick', data: 1 });
    socket.receive({ type: 'event', name: 'tick', data: 2 });
    const { client } = clientWith(slot);
    const seen: unknown[] = [];
    client.onEvent('tick', (event) => seen.push(event.data));
    await settle();
    socket.receive({ type: 'event', name: 'tick', data: 3 });
    expect(seen).toStrictEqual([1, 2, 3]);

    // Already open: calls go out at once.
    void client.call(9, []);
    expect(socket.sent).toHaveLength(1);
  });

  it.each([
    ['closed', URL, 3],
    ['closing', URL, 2],
    ['opened elsewhere', 'ws://127.0.0.1:2/bridge', 0],
  ])('a socket that is %s is closed and a fresh one opened', async (_name, url, readyState) => {
    const { socket, slot } = earlySlot(url);
    socket.readyState = readyState;
    const { server, client } = clientWith(slot);
    void client.call(1, []);
    expect(server.sockets).toHaveLength(1);
    expect(socket.closeCalls).toBe(1);
  });

  it('is handed out once; a reconnect opens a fresh socket', async () => {
    const { socket, slot } = earlySlot();
    const handlers = { onOpen() {}, onMessage() {}, onClose() {} };
    const fresh = new FakeServer();
    expect(adoptEarlySocket(URL, handlers, fresh.factory, slot)).toBe(socket);
    expect(adoptEarlySocket(URL, handlers, fresh.factory, slot)).toBeNull();
    expect(adoptEarlySocket(URL, handlers, fresh.factory, {})).toBeNull();
    expect(fresh.sockets).toHaveLength(0);
  });

  it('reports a close of the adopted socket to the client', async () => {
    const { socket, slot } = earlySlot();
    const { client } = clientWith(slot);
    const call = client.call(3, []);
    socket.open();
    socket.readyState = 3;
    socket.onclose?.();
    await expect(call).rejects.toThrow();
  });

  it('waits for the token trade, then takes the socket and answers the calls queued meanwhile', async () => {
    const { socket, finish, slot } = tradingSlot();
    const { server, client } = clientWith(slot);
    const call = client.call(5, ['y']);
    await settle();
    expect(socket.sent).toStrictEqual([]);

    finish(true);
    await settle();
    socket.receive({ type: 'event', name: 'early', data: 0 });
    socket.open();
    const sent = JSON.parse(socket.sent[0] ?? '{}') as { id: string; method: number };
    expect(sent.method).toBe(5);
    socket.receive({ type: 'result', id: sent.id, value: 'traded' });
    await expect(call).resolves.toBe('traded');
    expect(server.sockets).toHaveLength(0);
  });

  it('opens a fresh socket when the trade gave no socket', async () => {
    const { finish, slot } = tradingSlot();
    const { server, client } = clientWith(slot);
    const call = client.call(6, []);
    finish(false);
    await settle();
    expect(server.sockets).toHaveLength(1);
    server.current.close();
    await expect(call).rejects.toThrow();
  });

  it('a client closed during the trade hears the close and the late socket is shut', async () => {
    const { socket, finish, slot } = tradingSlot();
    const { client } = clientWith(slot);
    const call = client.call(8, []);
    client.close();
    await expect(call).rejects.toThrow();
    finish(true);
    await settle();
    expect(socket.closeCalls).toBe(1);
  });
});
