// The page's side of the bridge: one WebSocket to /bridge carrying calls to bound
// methods, their cancellation and backend events. Host operations (window, dialogs,
// clipboard, open URL) are bound methods of HostService; window events are ordinary
// events named "window:<name>".

import { adoptEarlySocket } from './earlySocket.ts';
import { methodId } from './fnv1a.ts';
import type { MethodDef } from './binding.ts';
import type { contractServices, FileDialogOptions, HostEnv } from './generated/contract.ts';
import { bridgeProtocols, currentSession } from './session.ts';

export interface CancellablePromise<T> extends Promise<T> {
  /** Rejects at once with a CancelError and asks the backend to stop the call. */
  cancel(reason?: unknown): void;
}

/** A call rejected by the backend; `message` is the backend's text. */
export class BridgeError extends Error {
  readonly kind: string;

  constructor(message: string, kind: string, cause?: unknown) {
    super(message, cause === undefined ? undefined : { cause });
    this.name = 'BridgeError';
    this.kind = kind;
  }
}

export class CancelError extends Error {
  constructor(reason?: unknown) {
    super('Promise cancelled.', { cause: reason });
    this.name = 'CancelError';
  }
}

export function isCancelError(error: unknown): error is CancelError {
  return error instanceof Error && error.name === 'CancelError';
}

export const CONNECTION_CLOSED_MESSAGE = 'bridge connection closed';

export interface BridgeEvent {
  name: string;
  data: unknown;
}
export type EventListener = (event: BridgeEvent) => void;

export type HostEventName = 'resize' | 'maximise' | 'unmaximise' | 'restore' | 'close-request';
export interface HostEvent {
  name: HostEventName;
}
export type HostEventListener = (event: HostEvent) => void;

export type OpenFileOptions = Pick<FileDialogOptions, 'title' | 'filters' | 'defaultPath'>;
export type SaveFileOptions = Pick<FileDialogOptions, 'title' | 'defaultName' | 'filters'>;
export type EnvInfo = HostEnv;

type HostMethods = (typeof contractServices)['HostService'];

/** The HostService method behind each host operation. */
export const HOST_METHODS = {
  'env.info': 'EnvInfo',
  'window.show': 'WindowShow',
  'window.focus': 'WindowFocus',
  'window.setBackgroundColour': 'WindowSetBackgroundColour',
  'window.minimise': 'WindowMinimise',
  'window.toggleMaximise': 'WindowToggleMaximise',
  'window.isMaximised': 'WindowIsMaximised',
  'window.startDrag': 'WindowStartDrag',
  'window.close': 'WindowClose',
  'dialog.openFile': 'DialogOpenFile',
  'dialog.saveFile': 'DialogSaveFile',
  'clipboard.read': 'ClipboardRead',
  'clipboard.write': 'ClipboardWrite',
  'browser.open': 'BrowserOpen',
} as const satisfies Readonly<Record<string, keyof HostMethods>>;
export type HostOp = keyof typeof HOST_METHODS;

/** Operations of the native shell: arguments and result of each, as HostService declares them. */
export type HostOps = {
  [Op in HostOp]: HostMethods[(typeof HOST_METHODS)[Op]] extends MethodDef<infer A, infer R>
    ? { args: A; result: R }
    : never;
};

/** The event that carries a window event. */
export function windowEventName(name: HostEventName): string {
  return `window:${name}`;
}

export interface SocketHandlers {
  onOpen(): void;
  onMessage(data: string): void;
  onClose(): void;
}
export interface BridgeSocket {
  send(data: string): void;
  close(): void;
}
/** Opens a socket to `url` and reports its life through `handlers`. */
export type SocketFactory = (url: string, handlers: SocketHandlers) => BridgeSocket;

/** A new socket that offers the page's session credential. */
export const openBridgeSocket: SocketFactory = (url, handlers) => {
  const ws = new WebSocket(url, bridgeProtocols(currentSession()));
  ws.onopen = () => handlers.onOpen();
  ws.onmessage = (event: MessageEvent) => {
    if (typeof event.data === 'string') handlers.onMessage(event.data);
  };
  ws.onclose = () => handlers.onClose();
  return ws;
};

export const browserSocketFactory: SocketFactory = (url, handlers) =>
  adoptEarlySocket(url, handlers, openBridgeSocket) ?? openBridgeSocket(url, handlers);

export function defaultBridgeUrl(): string {
  const scheme = location.protocol === 'https:' ? 'wss' : 'ws';
  return `${scheme}://${location.host}/bridge`;
}

const ID_ALPHABET = 'useandom-26T198340PX75pxJACKVERYMINDBUSHWOLF_GQZbfghjklqvwyzrict';
const ID_LENGTH = 21;

function randomId(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(ID_LENGTH));
  let id = '';
  // 64 symbols: the low six bits pick one without bias.
  for (const byte of bytes) id += ID_ALPHABET[byte & 63];
  return id;
}

interface PendingCall {
  resolve(value: unknown): void;
  reject(error: unknown): void;
  decode: (value: unknown) => unknown;
}
interface Outgoing {
  /** Call id of a queued call message; lets a cancel drop the call before it is sent. */
  callId?: string;
  text: string;
}

type Incoming =
  | { type: 'result'; id: string; value?: unknown; error?: { kind?: unknown; message?: unknown; cause?: unknown } | null }
  | { type: 'event'; name: string; data?: unknown };

export interface BridgeClientOptions {
  url?: () => string;
  socketFactory?: SocketFactory;
  /** Delay before reopening a closed connection that event listeners still need. */
  reconnectDelayMs?: number;
}

export class BridgeClient {
  private readonly url: () => string;
  private readonly socketFactory: SocketFactory;
  private readonly reconnectDelayMs: number;
  private socket: BridgeSocket | null = null;
  private isOpen = false;
  private queue: Outgoing[] = [];
  private reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly calls = new Map<string, PendingCall>();
  private readonly eventListeners = new Map<string, Set<EventListener>>();

  constructor(options: BridgeClientOptions = {}) {
    this.url = options.url ?? defaultBridgeUrl;
    this.socketFactory = options.socketFactory ?? browserSocketFactory;
    this.reconnectDelayMs = options.reconnectDelayMs ?? 1000;
  }

  /** Calls a bound method by ID; `decode` turns the JSON result into the declared type. */
  call<T>(method: number, args: readonly unknown[], decode: (value: unknown) => T = (v) => v as T): CancellablePromise<T> {
    const id = this.freshId();
    let settled = false;
    let resolveFn!: (value: T) => void;
    let rejectFn!: (error: unknown) => void;
    const promise = new Promise<T>((resolve, reject) => {
      resolveFn = resolve;
      rejectFn = reject;
    }) as CancellablePromise<T>;

    const pending: PendingCall = {
      resolve: (value) => {
        settled = true;
        resolveFn(value as T);
      },
      reject: (error) => {
        settled = true;
        rejectFn(error);
      },
      decode,
    };

    promise.cancel = (reason?: unknown) => {
      if (settled) return;
      settled = true;
      this.calls.delete(id);
      rejectFn(new CancelError(reason));
      const queued = this.queue.findIndex((item) => item.callId === id);
      if (queued >= 0) {
        // Never sent, so the backend has nothing to stop.
        this.queue.splice(queued, 1);
      } else {
        this.send({ type: 'cancel', id });
      }
    };

    this.calls.set(id, pending);
    try {
      this.send({ type: 'call', id, method, args }, id);
    } catch (error) {
      this.calls.delete(id);
      pending.reject(error);
    }
    return promise;
  }

  /** A host operation: a call of its HostService method. */
  host<Op extends HostOp>(op: Op, ...args: HostOps[Op]['args']): Promise<HostOps[Op]['result']> {
    const method = HOST_METHODS[op] as string | undefined;
    if (method === undefined) return Promise.reject(new Error(`unknown host operation ${String(op)}`));
    return this.call(methodId('HostService', method), args, (value) => value as HostOps[Op]['result']);
  }

  onEvent(name: string, listener: EventListener): () => void {
    return this.addListener(this.eventListeners, name, listener);
  }

  onHostEvent(name: HostEventName, listener: HostEventListener): () => void {
    return this.onEvent(windowEventName(name), () => listener({ name }));
  }

  /** Closes the connection; pending calls are rejected as on any close. */
  close(): void {
    this.socket?.close();
  }

  private addListener<L>(registry: Map<string, Set<L>>, name: string, listener: L): () => void {
    let set = registry.get(name);
    if (!set) {
      set = new Set();
      registry.set(name, set);
    }
    set.add(listener);
    // Events only flow over an open connection, so listening opens one.
    try {
      this.ensureSocket();
    } catch (error) {
      console.error('bridge: could not open the connection', error);
    }
    return () => {
      const current = registry.get(name);
      if (!current) return;
      current.delete(listener);
      if (current.size === 0) registry.delete(name);
    };
  }

  private freshId(): string {
    let id = randomId();
    while (this.calls.has(id)) id = randomId();
    return id;
  }

  private send(message: object, callId?: string): void {
    const text = JSON.stringify(message);
    if (this.isOpen && this.socket) {
      this.socket.send(text);
      return;
    }
    this.ensureSocket();
    this.queue.push(callId === undefined ? { text } : { callId, text });
  }

  private ensureSocket(): void {
    if (this.socket) return;
    if (this.reconnectTimer !== null) {
      clearTimeout(this.reconnectTimer);
      this.reconnectTimer = null;
    }
    const socket = this.socketFactory(this.url(), {
      onOpen: () => {
        if (this.socket !== socket) return;
        this.isOpen = true;
        const queued = this.queue;
        this.queue = [];
        for (const item of queued) socket.send(item.text);
      },
      onMessage: (data) => {
        if (this.socket === socket) this.receive(data);
      },
      onClose: () => {
        if (this.socket === socket) this.handleClose();
      },
    });
    this.socket = socket;
  }

  private handleClose(): void {
    this.socket = null;
    this.isOpen = false;
    this.queue = [];
    const calls = [...this.calls.values()];
    this.calls.clear();
    for (const call of calls) call.reject(new Error(CONNECTION_CLOSED_MESSAGE));
    if (this.eventListeners.size > 0) {
      this.reconnectTimer = setTimeout(() => {
        this.reconnectTimer = null;
        if (this.eventListeners.size > 0) this.ensureSocket();
      }, this.reconnectDelayMs);
    }
  }

  private receive(data: string): void {
    let message: Incoming;
    try {
      message = JSON.parse(data) as Incoming;
    } catch {
      console.error('bridge: dropped a message that is not JSON');
      return;
    }
    switch (message.type) {
      case 'result': {
        const call = this.calls.get(message.id);
        if (!call) return; // cancelled, or not ours
        this.calls.delete(message.id);
        const error = message.error;
        if (error !== undefined && error !== null) {
          call.reject(
            new BridgeError(
              typeof error.message === 'string' ? error.message : String(error.message),
              typeof error.kind === 'string' ? error.kind : 'RuntimeError',
              error.cause ?? undefined,
            ),
          );
          return;
        }
        try {
          call.resolve(call.decode(message.value ?? null));
        } catch (decodeError) {
          call.reject(decodeError);
        }
        return;
      }
      case 'event':
        this.dispatch(this.eventListeners, message.name, { name: message.name, data: message.data ?? null });
        return;
    }
  }

  private dispatch<E>(registry: Map<string, Set<(event: E) => void>>, name: string, event: E): void {
    const listeners = registry.get(name);
    if (!listeners) return;
    for (const listener of [...listeners]) {
      try {
        listener(event);
      } catch (error) {
        console.error('bridge: event listener failed', error);
      }
    }
  }
}

let defaultClient: BridgeClient | null = null;

/** The page's one connection, opened on first use. */
export function bridgeClient(): BridgeClient {
  defaultClient ??= new BridgeClient();
  return defaultClient;
}

export function host<Op extends HostOp>(op: Op, ...args: HostOps[Op]['args']): Promise<HostOps[Op]['result']> {
  return bridgeClient().host(op, ...args);
}

export function onEvent(name: string, listener: EventListener): () => void {
  return bridgeClient().onEvent(name, listener);
}

export function onHostEvent(name: HostEventName, listener: HostEventListener): () => void {
  return bridgeClient().onHostEvent(name, listener);
}
