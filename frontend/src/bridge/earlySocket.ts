// The page's start-up script opens the bridge socket before the UI code has loaded; the first
// socket the client asks for takes it over instead of opening a second one.

import type { BridgeSocket, SocketHandlers } from './client.ts';

/** What the start-up script leaves on `window.__pelloryEarlyBridge`. */
export interface EarlyBridge {
  socket: WebSocket;
  /** Messages that arrived before the client took the socket over. */
  messages: unknown[];
}

type EarlySlot = { __pelloryEarlyBridge?: EarlyBridge };

const CONNECTING = 0;
const OPEN = 1;

/**
 * Takes the early socket if it is still usable and was opened to `url`; it is handed out once.
 * Handlers run from a microtask, after the caller has stored the returned socket.
 */
export function adoptEarlySocket(url: string, handlers: SocketHandlers, slot: EarlySlot = globalThis as EarlySlot): BridgeSocket | null {
  const early = slot.__pelloryEarlyBridge;
  delete slot.__pelloryEarlyBridge;
  if (!early) return null;
  const { socket, messages } = early;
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
