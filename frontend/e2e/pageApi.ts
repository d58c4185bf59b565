// The handle the page exposes for end-to-end tests (see src/main.tsx).

import type { Page } from '@playwright/test';
import { SESSION_STORAGE_KEY } from '../src/bridge/session.ts';
import type { BridgeClient, host } from '../src/bridge/client.ts';
import type { DBService, StorageService, UpdateService } from '../src/bridge/methods.ts';
import type { TestService } from '../src/bridge/testMethods.ts';
import type { i18next } from '../src/i18n/index.ts';
import type { SettingsStore } from '../src/shell/settings/settingsStore.ts';
import type { HostServices } from '../src/ui/hostServices.ts';
import type { selectionStores } from '../src/results/selection/selectionStore.ts';
import type { addSqlToHistory } from '../src/shell/history/sqlHistory.ts';
import type { tablesStores } from '../src/shell/workspace/projectStores.ts';
import type { closeTab, newConsole, openDdl, openTable } from '../src/shell/workspace/workspaceActions.ts';
import type { workspaceTabsStores } from '../src/shell/workspace/workspaceTabsStore.ts';

export interface PelloryHandle {
  bridge: BridgeClient;
  host: typeof host;
  hostServices: HostServices;
  DBService: typeof DBService;
  StorageService: typeof StorageService;
  UpdateService: typeof UpdateService;
  TestService: typeof TestService;
  settings: SettingsStore;
  i18n: typeof i18next;
  workspace: {
    openDdl: typeof openDdl;
    openTable: typeof openTable;
    closeTab: typeof closeTab;
    newConsole: typeof newConsole;
    tabs: typeof workspaceTabsStores;
    tables: typeof tablesStores;
    addSqlToHistory: typeof addSqlToHistory;
  };
  selection: typeof selectionStores;
}

declare global {
  interface Window {
    __pellory: PelloryHandle;
  }
}

/** A failed call as seen by the page: errors do not cross page.evaluate with their properties. */
export interface CallFailure {
  failed: true;
  name: string;
  message: string;
  kind?: string;
}

/**
 * Opens the app and waits until the main view has loaded the saved connections over the bridge.
 * The launch token of `url` is traded once; the same tab opening it again (or reloading) goes on
 * with the credential it keeps in sessionStorage. Another tab needs `shareSession`.
 */
export async function openApp(page: Page, url: string): Promise<void> {
  await page.goto(url);
  await page.locator('[data-testid="main-view"][data-connections-loaded="true"]').waitFor({ timeout: 15_000 });
}

/**
 * Gives `tab` (e.g. in a fresh browser context) the session credential of `from`, as a browser
 * does when it duplicates a tab: the launch token is spent, so this is the only way in for a
 * second page. Gives the address to open.
 */
export async function shareSession(from: Page, tab: Page): Promise<string> {
  const { session, origin } = await from.evaluate((key) => ({ session: sessionStorage.getItem(key), origin: location.origin }), SESSION_STORAGE_KEY);
  if (!session) throw new Error('the first page holds no session credential');
  await tab.addInitScript(([key, value]) => sessionStorage.setItem(key, value), [SESSION_STORAGE_KEY, session] as const);
  return `${origin}/`;
}
