import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BridgeClient, BridgeError, CONNECTION_CLOSED_MESSAGE, isCancelError } from './client.ts';
import { methodId } from './fnv1a.ts';
import { FakeServer } from './testing/fakeSocket.ts';

const ID_PATTERN = /^[A-Za-z0-9_-]{21}$/;

function setup() {
  const server = new FakeServer();
  const client = new BridgeClient({ url: () => 'ws://127.0.0.1:1/bridge', socketFactory: server.factory, reconnectDelayMs: 50 });
  return { server, client };
}

/** Settles pending microtasks so a promise's state can be observed. */
async function stateOf(promise: Promise<unknown>): Promise<'pending' | 'fulfilled' | 'rejected'> {
  let state: 'pending' | 'fulfilled' | 'rejected' = 'pending';
  promise.then(
    () => (state = 'fulfilled'),
    () => (state = 'rejected'),
  );
  await Promise.resolve();
  await Promise.resolve();
  return state;
}

describe('BridgeClient calls', () => {
  it('connects lazily, queues until open, and sends the call message', async () => {
    const { server, client } = setup();
    expect(server.sockets).toHaveLength(0);

    const call = client.call(1234, ['a', { b: 1 }]);
    expect(server.current.url).toBe('ws://127.0.0.1:1/bridge');
    expect(server.current.sent).toStrictEqual([]);

    server.current.open();
    const message = server.current.lastMessage();
    expect(message).toStrictEqual({ type: 'call', id: message.id, method: 1234, args: ['a', { b: 1 }] });
    expect(message.id).toMatch(ID_PATTERN);

    server.current.deliver({ type: 'result', id: message.id, value: { ok: true } });
    await expect(call).resolves.toStrictEqual({ ok: true });
  });

  it.each([
    ['a value', { value: [1, 'x'] }, [1, 'x']],
    ['null', { value: null }, null],
    ['no value at all', {}, null],
  ])('resolves with %s', async (_name, payload, expected) => {
    const { server, client } = setup();
    const call = client.call(1, []);
    server.current.open();
    server.current.deliver({ type: 'result', id: server.current.lastMessage().id, ...payload });
    await expect(call).resolves.toStrictEqual(expected);
  });

  it('passes the result through the decoder', async () => {
    const { server, client } = setup();
    const call = client.call(1, [], (value) => (Array.isArray(value) ? value : []));
    server.current.open();
    server.current.deliver({ type: 'result', id: server.current.lastMessage().id, value: null });
    await expect(call).resolves.toStrictEqual([]);
  });

  it.each([
    ['RuntimeError', { kind: 'RuntimeError', message: 'connection not found: x', cause: { code: 7 } }, { code: 7 }],
    ['TypeError', { kind: 'TypeError', message: 'X expects 2 arguments, got 1' }, undefined],
  ])('rejects a %s as a BridgeError with the backend message', async (_name, error, cause) => {
    const { server, client } = setup();
    const call = client.call(1, []);
    server.current.open();
    server.current.deliver({ type: 'result', id: server.current.lastMessage().id, error });
    const failure = await call.then(
      () => null,
      (e: unknown) => e,
    );
    expect(failure).toBeInstanceOf(BridgeError);
    expect(failure).toBeInstanceOf(Error);
    expect(failure).toMatchObject({ message: error.message, kind: error.kind });
    expect((failure as Error).cause).toStrictEqual(cause);
  });

  it('gives concurrent calls distinct ids and routes each result to its call', async () => {
    const { server, client } = setup();
    const first = client.call(1, ['first']);
    server.current.open();
    const second = client.call(1, ['second']);
    const [m1, m2] = server.current.messages();
    expect(m1?.id).not.toBe(m2?.id);
    server.current.deliver({ type: 'result', id: m2?.id, value: 'two' });
    server.current.deliver({ type: 'result', id: m1?.id, value: 'one' });
    await expect(first).resolves.toBe('one');
    await expect(second).resolves.toBe('two');
  });

  it('keeps undecodable bytes as lone surrogate escapes on the wire', () => {
    const { server, client } = setup();
    void client.call(1, ['a\udc80\udcffb']);
    server.current.open();
    expect(server.current.sent[0]).toContain('"a\\udc80\\udcffb"');
    expect(server.current.lastMessage().args).toStrictEqual(['a\udc80\udcffb']);
  });
});

describe('BridgeClient cancellation', () => {
  it('rejects at once with CancelError, sends cancel, and drops the late result', async () => {
    const { server, client } = setup();
    const call = client.call(1, []);
    server.current.open();
    const id = server.current.lastMessage().id;

    call.cancel('manual-stop');
    expect(await stateOf(call)).toBe('rejected');
    const failure = await call.catch((e: unknown) => e);
    expect(isCancelError(failure)).toBe(true);
    expect(failure).toMatchObject({ name: 'CancelError', message: 'Promise cancelled.', cause: 'manual-stop' });
    expect(server.current.lastMessage()).toStrictEqual({ type: 'cancel', id });

    // The backend's own answer arrives afterwards and changes nothing.
    const other = client.call(2, []);
    server.current.deliver({ type: 'result', id, value: 'late' });
    server.current.deliver({ type: 'result', id: server.current.lastMessage().id, value: 'other' });
    await expect(other).resolves.toBe('other');
    await expect(call).rejects.toMatchObject({ name: 'CancelError' });
  });

  it.each([
    ['resolved', { value: 1 }],
    ['rejected', { error: { kind: 'RuntimeError', message: 'no' } }],
  ])('sends nothing when the call already %s', async (_name, outcome) => {
    const { server, client } = setup();
    const call = client.call(1, []);
    server.current.open();
    server.current.deliver({ type: 'result', id: server.current.lastMessage().id, ...outcome });
    await call.catch(() => undefined);
    const sentBefore = [...server.current.sent];
    call.cancel('late');
    expect(server.current.sent).toStrictEqual(sentBefore);
    expect(await stateOf(call)).toBe('value' in outcome ? 'fulfilled' : 'rejected');
  });

  it('drops a call cancelled before the connection opened without sending anything', async () => {
    const { server, client } = setup();
    const call = client.call(1, []);
    call.cancel();
    await expect(call).rejects.toMatchObject({ name: 'CancelError' });
    server.current.open();
    expect(server.current.sent).toStrictEqual([]);
  });
});

describe('BridgeClient events', () => {
  it('delivers events by name until the listener is removed', () => {
    const { server, client } = setup();
    const timeA = vi.fn();
    const timeB = vi.fn();
    const progress = vi.fn();
    const removeA = client.onEvent('time', timeA);
    client.onEvent('time', timeB);
    client.onEvent('export-progress', progress);
    server.current.open();

    server.current.deliver({ type: 'event', name: 'time', data: 'Mon, 01 Jan 2024 10:00:00 UTC' });
    expect(timeA).toHaveBeenCalledWith({ name: 'time', data: 'Mon, 01 Jan 2024 10:00:00 UTC' });
    expect(timeB).toHaveBeenCalledWith({ name: 'time', data: 'Mon, 01 Jan 2024 10:00:00 UTC' });
    expect(progress).not.toHaveBeenCalled();

    removeA();
    server.current.deliver({ type: 'event', name: 'time', data: 'later' });
    expect(timeA).toHaveBeenCalledTimes(1);
    expect(timeB).toHaveBeenLastCalledWith({ name: 'time', data: 'later' });

    server.current.deliver({ type: 'event', name: 'export-progress', data: { exportId: 'e', phase: 'done' } });
    expect(progress).toHaveBeenCalledWith({ name: 'export-progress', data: { exportId: 'e', phase: 'done' } });
  });

  it('keeps delivering when one listener throws', () => {
    const { server, client } = setup();
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const after = vi.fn();
    client.onEvent('time', () => {
      throw new Error('listener bug');
    });
    client.onEvent('time', after);
    server.current.open();
    server.current.deliver({ type: 'event', name: 'time', data: 't' });
    expect(after).toHaveBeenCalledWith({ name: 'time', data: 't' });
    quiet.mockRestore();
  });
});

describe('BridgeClient host operations', () => {
  it('calls the HostService methods and settles them from their results', async () => {
    const { server, client } = setup();
    const info = client.host('env.info');
    const colour = client.host('window.setBackgroundColour', 246, 249, 251, 255);
    server.current.open();
    const [infoMessage, colourMessage] = server.current.messages();
    expect(infoMessage).toStrictEqual({
      type: 'call',
      id: infoMessage?.id,
      method: methodId('HostService', 'EnvInfo'),
      args: [],
    });
    expect(colourMessage).toMatchObject({
      type: 'call',
      method: methodId('HostService', 'WindowSetBackgroundColour'),
      args: [246, 249, 251, 255],
    });

    const env = { os: 'linux', arch: 'x64', mode: 'browser', homeDir: '/home/u' };
    server.current.deliver({ type: 'result', id: infoMessage?.id, value: env });
    server.current.deliver({
      type: 'result',
      id: colourMessage?.id,
      error: { kind: 'RuntimeError', message: 'no window' },
    });
    await expect(info).resolves.toStrictEqual(env);
    await expect(colour).rejects.toThrow('no window');
  });

  it('delivers window events to their listeners', () => {
    const { server, client } = setup();
    const maximise = vi.fn();
    const remove = client.onHostEvent('maximise', maximise);
    server.current.open();
    server.current.deliver({ type: 'event', name: 'window:maximise', data: null });
    server.current.deliver({ type: 'event', name: 'window:resize', data: null });
    expect(maximise).toHaveBeenCalledTimes(1);
    expect(maximise).toHaveBeenCalledWith({ name: 'maximise' });
    remove();
    server.current.deliver({ type: 'event', name: 'window:maximise', data: null });
    expect(maximise).toHaveBeenCalledTimes(1);
  });
});

describe('BridgeClient connection loss', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('rejects everything pending on close and reconnects on the next call', async () => {
    const { server, client } = setup();
    const call = client.call(1, []);
    const hostCall = client.host('clipboard.read');
    server.current.open();
    server.current.close();

    await expect(call).rejects.toThrow(CONNECTION_CLOSED_MESSAGE);
    await expect(hostCall).rejects.toThrow(CONNECTION_CLOSED_MESSAGE);

    const next = client.call(1, ['again']);
    expect(server.sockets).toHaveLength(2);
    server.current.open();
    expect(server.current.lastMessage()).toMatchObject({ type: 'call', args: ['again'] });
    server.current.deliver({ type: 'result', id: server.current.lastMessage().id, value: 'ok' });
    await expect(next).resolves.toBe('ok');
  });

  it('rejects calls whose connection never opened', async () => {
    const { server, client } = setup();
    const call = client.call(1, []);
    server.current.close();
    await expect(call).rejects.toThrow(CONNECTION_CLOSED_MESSAGE);
  });

  it('reopens the connection by itself while event listeners remain', () => {
    const { server, client } = setup();
    const listener = vi.fn();
    const remove = client.onEvent('time', listener);
    server.current.open();
    server.current.close();
    vi.advanceTimersByTime(50);
    expect(server.sockets).toHaveLength(2);

    server.current.open();
    server.current.deliver({ type: 'event', name: 'time', data: 'back' });
    expect(listener).toHaveBeenCalledWith({ name: 'time', data: 'back' });

    remove();
    server.current.close();
    vi.advanceTimersByTime(1000);
    expect(server.sockets).toHaveLength(2);
  });
});
