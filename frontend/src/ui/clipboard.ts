// The one way the UI reaches the clipboard. The native shell's clipboard works without a user
// gesture, so it goes first; in a browser tab the host refuses and the web view's clipboard
// (or, for writing, a hidden text field and the copy command) takes over.

import { host } from '../bridge/client.ts';

export const CLIPBOARD_COPY_UNAVAILABLE = 'Clipboard copy is not available';
export const CLIPBOARD_COPY_FAILED = 'Clipboard copy failed';
export const CLIPBOARD_READ_UNAVAILABLE = 'Clipboard read is not available';

export interface ClipboardDeps {
  hostWrite(text: string): Promise<void>;
  hostRead(): Promise<string>;
  webClipboard(): Pick<Clipboard, 'readText' | 'writeText'> | undefined;
  /** Copies through a hidden text field; false when the page refuses. Absent without a document. */
  textFieldCopy: ((text: string) => boolean) | undefined;
}

function hiddenTextFieldCopy(text: string): boolean {
  const field = document.createElement('textarea');
  field.value = text;
  field.setAttribute('readonly', '');
  field.style.position = 'fixed';
  field.style.top = '-1000px';
  field.style.opacity = '0';
  const focused = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  document.body.appendChild(field);
  try {
    field.select();
    return document.execCommand('copy');
  } finally {
    field.remove();
    focused?.focus();
  }
}

const defaultDeps: ClipboardDeps = {
  hostWrite: (text) => host('clipboard.write', text),
  hostRead: () => host('clipboard.read'),
  webClipboard: () => (typeof navigator === 'undefined' ? undefined : navigator.clipboard),
  textFieldCopy: typeof document === 'undefined' ? undefined : hiddenTextFieldCopy,
};

export async function writeClipboardText(text: string, deps: ClipboardDeps = defaultDeps): Promise<void> {
  try {
    await deps.hostWrite(text);
    return;
  } catch {
    // Not offered here (browser tab) or refused: the web view's clipboard is next.
  }
  const web = deps.webClipboard();
  if (web) {
    try {
      await web.writeText(text);
      return;
    } catch {
      // Permission or focus problems: the copy command may still work.
    }
  }
  if (!deps.textFieldCopy) throw new Error(CLIPBOARD_COPY_UNAVAILABLE);
  let copied = false;
  try {
    copied = deps.textFieldCopy(text);
  } catch {
    copied = false;
  }
  if (!copied) throw new Error(CLIPBOARD_COPY_FAILED);
}

export async function readClipboardText(deps: ClipboardDeps = defaultDeps): Promise<string> {
  try {
    return await deps.hostRead();
  } catch {
    // Fall through to the web view.
  }
  const web = deps.webClipboard();
  if (!web) throw new Error(CLIPBOARD_READ_UNAVAILABLE);
  try {
    return await web.readText();
  } catch {
    throw new Error(CLIPBOARD_READ_UNAVAILABLE);
  }
}
