// What the UI asks of its surroundings. In the native window the shell does it; in a
// browser tab window operations do nothing and file dialogs become an in-page prompt for a
// path. The clipboard has its own module (clipboard.ts).

import { host, type EnvInfo, type OpenFileOptions, type SaveFileOptions } from '../bridge/client.ts';
import { joinPath, usePathPromptStore } from './pathPrompt.ts';

export type HostCall = typeof host;

export interface HostServices {
  env(): Promise<EnvInfo | null>;
  showWindow(): Promise<void>;
  focusWindow(): Promise<void>;
  setBackgroundColour(r: number, g: number, b: number, a: number): Promise<void>;
  minimise(): Promise<void>;
  toggleMaximise(): Promise<void>;
  isMaximised(): Promise<boolean>;
  /** Moves the window with the pointer while the button stays pressed. */
  startWindowDrag(): Promise<void>;
  closeWindow(): Promise<void>;
  /** The chosen path, or "" when the user cancelled. */
  openFile(options?: OpenFileOptions): Promise<string>;
  saveFile(options?: SaveFileOptions): Promise<string>;
  openUrl(url: string): Promise<void>;
}

export interface HostServicesDeps {
  host: HostCall;
  promptPath(kind: 'open' | 'save', initialPath: string, title?: string): Promise<string>;
  openWindow(url: string): void;
}

const defaultDeps: HostServicesDeps = {
  host,
  promptPath: (kind, initialPath, title) => usePathPromptStore.getState().request(kind, initialPath, title),
  openWindow: (url) => {
    window.open(url, '_blank', 'noopener,noreferrer');
  },
};

export function createHostServices(deps: HostServicesDeps = defaultDeps): HostServices {
  let envPromise: Promise<EnvInfo | null> | null = null;
  const env = () => {
    envPromise ??= deps.host('env.info').catch((error: unknown) => {
      console.error('host: env.info failed', error);
      return null;
    });
    return envPromise;
  };
  // Unknown mode counts as native for window operations: a stray request in a browser
  // tab costs nothing, while a native window that is never shown stays invisible.
  const isBrowser = async () => (await env())?.mode === 'browser';
  const isNative = async () => (await env())?.mode === 'native';
  const isWindows = (info: EnvInfo | null) => info?.os === 'windows';

  const windowOp = (
    op: 'window.show' | 'window.focus' | 'window.minimise' | 'window.toggleMaximise' | 'window.close' | 'window.startDrag',
  ) =>
    async () => {
      if (await isBrowser()) return;
      await deps.host(op);
    };

  return {
    env,
    showWindow: windowOp('window.show'),
    focusWindow: windowOp('window.focus'),
    minimise: windowOp('window.minimise'),
    toggleMaximise: windowOp('window.toggleMaximise'),
    startWindowDrag: windowOp('window.startDrag'),
    closeWindow: windowOp('window.close'),
    async setBackgroundColour(r, g, b, a) {
      if (await isBrowser()) return;
      await deps.host('window.setBackgroundColour', r, g, b, a);
    },
    async isMaximised() {
      if (await isBrowser()) return false;
      return (await deps.host('window.isMaximised')) === true;
    },
    async openFile(options = {}) {
      if (await isNative()) return deps.host('dialog.openFile', options);
      const info = await env();
      const initial = options.defaultPath || joinPath(info?.homeDir ?? '', '', isWindows(info));
      return deps.promptPath('open', initial, options.title);
    },
    async saveFile(options = {}) {
      if (await isNative()) return deps.host('dialog.saveFile', options);
      const info = await env();
      const initial = joinPath(info?.homeDir ?? '', options.defaultName ?? '', isWindows(info));
      return deps.promptPath('save', initial, options.title);
    },
    async openUrl(url) {
      if (await isNative()) return deps.host('browser.open', url);
      deps.openWindow(url);
    },
  };
}

export const hostServices: HostServices = createHostServices();
