// The page's start-up script trades the launch token and opens the bridge socket before the UI
// code has loaded; the first socket the client asks for takes it over instead of opening a second
// one. While the script is still trading, the client gets a stand-in that takes the socket over
// once it exists.

import type { BridgeSocket, SocketFactory, SocketHandlers } from './client.ts';
import { rememberSession } from './session.ts';

/** What the start-up script leaves on `window.__pelloryEarlyBridge`. */
export interface EarlyBridge {
  /** Opened once the script has a credential; null before that, or when it has none. */
  socket: WebSocket | null;
  /** Messages that arrived before the client took the socket over. */
  messages: unknown[];
  /** The credential the script traded for or found in sessionStorage. */
  session: string | null;
  /** Settles once `socket` and `session` are final; absent when they were from the start. */
  ready?: Promise<unknown> | null;
}

type EarlySlot = { __pelloryEarlyBridge?: EarlyBridge };

const CONNECTING = 0;
const OPEN = 1;

/** Hands the early socket to `handlers` if it is usable and was opened to `url`. */
function take(early: EarlyBridge, url: string, handlers: SocketHandlers): BridgeSocket | null {
  const { socket, messages } = early;
  if (!socket) return null;
  if (socket.url !== url || (socket.readyState !== CONNECTING && socket.readyState !== OPEN)) {
    socket.close();
    return null;
  }
  const deliver = (data: unknown) => {
    if (typeof data === 'string') handlers.onMessage(data);
  };
  const wasOpen = socket.readyState === OPEN;
  socket.onmessage = (event: MessageEvent) => {
    // Keep the order: anything held back goes first.
    if (messages.length > 0) messages.push(event.data);
    else deliver(event.data);
  };
  socket.onclose = () => handlers.onClose();
  if (!wasOpen) socket.onopen = () => handlers.onOpen();
  queueMicrotask(() => {
    if (wasOpen) handlers.onOpen();
    while (messages.length > 0) deliver(messages.shift());
  });
  return socket;
}

/**
 * Takes the early socket (it is handed out once); `openFresh` opens a new one when the early one
 * is unusable. Null when the start-up script left nothing. Handlers run from a microtask or later,
 * after the caller has stored the returned socket.
 */
export function adoptEarlySocket(
  url: string,
  handlers: SocketHandlers,
  openFresh: SocketFactory,
  slot: EarlySlot = globalThis as EarlySlot,
): BridgeSocket | null {
  const early = slot.__pelloryEarlyBridge;
  delete slot.__pelloryEarlyBridge;
  if (!early) return null;
  if (early.socket || !early.ready) {
    rememberSession(early.session);
    return take(early, url, handlers) ?? openFresh(url, handlers);
  }
  let inner: BridgeSocket | null = null;
  let closed = false;
  void early.ready.then(() => {
    rememberSession(early.session);
    if (closed) {
      early.socket?.close();
      return;
    }
    inner = take(early, url, handlers) ?? openFresh(url, handlers);
  });
  return {
    // The client sends only after onOpen, which comes from the real socket.
    send: (data) => inner?.send(data),
    close: () => {
      if (inner) return inner.close();
      if (closed) return;
      closed = true;
      queueMicrotask(() => handlers.onClose());
    },
  };
}
