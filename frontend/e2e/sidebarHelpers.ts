// The saved connection the sidebar, history and settings browser tests open their databases through.

import type { Page } from '@playwright/test';
import type { ConnectionConfig } from '../src/bridge/records.ts';
import { expect } from './backend.ts';
import { openDatabase, shootLightAndDark, testConnection, uniqueName } from './workspaceSupport.ts';

export const CONNECTION_ID = '1700000000777';

export const savedConnection = (extra: Partial<ConnectionConfig> = {}) => testConnection('Sidebar DB', CONNECTION_ID, extra);

export const uniqueDatabase = (label: string) => uniqueName('sb', label);

/** Saves the connection (unless `save` is false), reloads, and opens `database` from the connections tree. */
export async function openSidebarProject(page: Page, url: string, database: string, save = true): Promise<string> {
  const projectId = await openDatabase(page, url, savedConnection(), database, { save });
  await expect(page.getByTestId('workspace-sidebar')).toBeVisible();
  await page.waitForFunction(() => window.__pellory?.workspace !== undefined);
  return projectId;
}

export const shootBoth = (page: Page, name: string) => shootLightAndDark(page, '/tmp/sidebar-shots', name);
