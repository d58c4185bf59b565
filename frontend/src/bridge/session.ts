// The page's session credential: the start-up script in index.html trades the launch token of the
// address for it (once) and keeps it in sessionStorage, so a reload of the same tab finds it. It is
// offered on every bridge socket as a subprotocol and sent nowhere else (no cookie: browsers would
// send that to every local server).

export const SESSION_STORAGE_KEY = 'pellory-session';
export const BRIDGE_PROTOCOL = 'pellory';
export const SESSION_PROTOCOL_PREFIX = 'pellory.session.';

let remembered: string | null = null;

/** Keeps the credential in memory too, for when sessionStorage is unavailable. */
export function rememberSession(session: string | null | undefined): void {
  if (session) remembered = session;
}

export function currentSession(): string | null {
  try {
    const stored = globalThis.sessionStorage?.getItem(SESSION_STORAGE_KEY);
    if (stored) return stored;
  } catch {
    // Storage can be switched off; the remembered copy still serves this page.
  }
  return remembered;
}

/** The subprotocols a bridge socket offers: the plain one, and the credential when there is one. */
export function bridgeProtocols(session: string | null): string[] {
  return session ? [BRIDGE_PROTOCOL, SESSION_PROTOCOL_PREFIX + session] : [BRIDGE_PROTOCOL];
}
