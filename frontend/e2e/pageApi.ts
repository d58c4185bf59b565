// The handle the page exposes for end-to-end tests (see src/main.tsx).

import type { Page } from '@playwright/test';
import type { BridgeClient, host } from '../src/bridge/client.ts';
import type { DBService, StorageService, UpdateService } from '../src/bridge/methods.ts';
import type { TestService } from '../src/bridge/testMethods.ts';
import type { HostServices } from '../src/ui/hostServices.ts';

export interface PelloryHandle {
  bridge: BridgeClient;
  host: typeof host;
  hostServices: HostServices;
  DBService: typeof DBService;
  StorageService: typeof StorageService;
  UpdateService: typeof UpdateService;
  TestService: typeof TestService;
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

/** Opens the app with the token URL and waits until the bridge answered once. */
export async function openApp(page: Page, url: string): Promise<void> {
  await page.goto(url);
  await page.getByTestId('app-version').or(page.getByTestId('app-version-error')).waitFor({ timeout: 15_000 });
}
