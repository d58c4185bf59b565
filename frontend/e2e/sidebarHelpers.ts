// The saved connection the sidebar, history and settings browser tests open their databases through.

import type { Page } from '@playwright/test';
import type { ConnectionConfig } from '../src/bridge/records.ts';
import { openDatabase, shootLightAndDark, testConnection, uniqueName } from './workspaceSupport.ts';

export const CONNECTION_ID = '1700000000777';

export const savedConnection = (extra: Partial<ConnectionConfig> = {}) => testConnection('Sidebar DB', CONNECTION_ID, extra);

export const uniqueDatabase = (label: string) => uniqueName('sb', label);

/** Saves the connection (unless `save` is false), reloads, and opens `database` from the connections tree. */
export const openSidebarProject = (page: Page, url: string, database: string, save = true) =>
  openDatabase(page, url, savedConnection(), database, { save });

export const shootBoth = (page: Page, name: string) => shootLightAndDark(page, '/tmp/sidebar-shots', name);
