// The handle the page exposes for end-to-end tests (see src/main.tsx).

import type { Page } from '@playwright/test';
import type { BridgeClient, host } from '../src/bridge/client.ts';
import type { DBService, StorageService, UpdateService } from '../src/bridge/methods.ts';
import type { TestService } from '../src/bridge/testMethods.ts';
import type { i18next } from '../src/i18n/index.ts';
import type { SettingsStore } from '../src/shell/settings/settingsStore.ts';
import type { HostServices } from '../src/ui/hostServices.ts';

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

/** Opens the app with the token URL and waits until the main view has loaded the saved connections over the bridge. */
export async function openApp(page: Page, url: string): Promise<void> {
  await page.goto(url);
  await page.locator('[data-testid="main-view"][data-connections-loaded="true"]').waitFor({ timeout: 15_000 });
}
