// An in-memory stand-in for the backend's end of the WebSocket, for unit tests of the
// page's protocol code.

import type { BridgeSocket, SocketFactory, SocketHandlers } from '../client.ts';

export class FakeSocket implements BridgeSocket {
  readonly sent: string[] = [];
  opened = false;
  closed = false;

  constructor(
    readonly url: string,
    private readonly handlers: SocketHandlers,
  ) {}

  send(data: string): void {
    if (!this.opened || this.closed) throw new Error('send on a socket that is not open');
    this.sent.push(data);
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.handlers.onClose();
  }

  /** The server accepts the connection. */
  open(): void {
    this.opened = true;
    this.handlers.onOpen();
  }

  deliver(message: unknown): void {
    this.handlers.onMessage(JSON.stringify(message));
  }

  deliverRaw(text: string): void {
    this.handlers.onMessage(text);
  }

  /** Messages the page sent, parsed. */
  messages(): Record<string, unknown>[] {
    return this.sent.map((text) => JSON.parse(text) as Record<string, unknown>);
  }

  lastMessage(): Record<string, unknown> {
    const last = this.messages().at(-1);
    if (!last) throw new Error('nothing was sent');
    return last;
  }
}

export class FakeServer {
  readonly sockets: FakeSocket[] = [];

  readonly factory: SocketFactory = (url, handlers) => {
    const socket = new FakeSocket(url, handlers);
    this.sockets.push(socket);
    return socket;
  };

  get current(): FakeSocket {
    const socket = this.sockets.at(-1);
    if (!socket) throw new Error('no socket was opened');
    return socket;
  }
}
