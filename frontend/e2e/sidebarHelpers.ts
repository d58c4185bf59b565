// Shared steps of the sidebar and history browser tests: a saved connection to the throw-away
// MariaDB, SQL run through a side session of the page's backend.

import { mkdirSync } from 'node:fs';
import type { Page } from '@playwright/test';
import type { ConnectionConfig, HistoryEntryRecord } from '../src/bridge/records.ts';
import { newConnectionDraft } from '../src/shell/connections/connectionRecord.ts';
import { expect, server } from './backend.ts';
import { openApp } from './pageApi.ts';

export const CONNECTION_NAME = 'Sidebar DB';
export const CONNECTION_ID = '1700000000777';
export const SHOTS = '/tmp/sidebar-shots';

export type { HistoryEntryRecord };

export function savedConnection(extra: Partial<ConnectionConfig> = {}): ConnectionConfig {
  return {
    ...newConnectionDraft(CONNECTION_NAME),
    id: CONNECTION_ID,
    host: server('PELLORY_TEST_MYSQL_HOST'),
    port: server('PELLORY_TEST_MYSQL_PORT'),
    user: server('PELLORY_TEST_MYSQL_USER'),
    password: server('PELLORY_TEST_MYSQL_PASSWORD'),
    ...extra,
  };
}

export const uniqueName = (label: string) => `sb_${label}_${Date.now().toString(36)}${Math.floor(Math.random() * 1e4)}`;
export const projectIdOf = (database: string) => `${CONNECTION_ID}_${database}`;

/** Runs statements through a throw-away session; returns the rows of the last one. */
export async function runSql(page: Page, statements: string[]): Promise<unknown[][]> {
  const outcome = await page.evaluate(
    async ({ config, statements }) => {
      const api = window.__pellory.DBService;
      const session = { ...config, id: `setup_${Date.now()}_${Math.random()}` };
      await api.Connect(session);
      const errors: string[] = [];
      let rows: unknown[][] = [];
      for (const sql of statements) {
        const result = await api.ExecuteQuery(session.id, sql);
        if (result.error) errors.push(result.error);
        rows = result.rows;
      }
      await api.Disconnect(session.id);
      return { errors, rows };
    },
    { config: savedConnection({ dbname: server('PELLORY_TEST_MYSQL_DATABASE') }), statements },
  );
  expect(outcome.errors).toStrictEqual([]);
  return outcome.rows;
}

/** Saves the connection, reloads, and opens `database` from the connections tree. */
export async function openDatabase(page: Page, url: string, database: string, save = true): Promise<string> {
  if (save) await page.evaluate((list) => window.__pellory.StorageService.SaveConnections(list), [savedConnection()]);
  await openApp(page, url);
  const row = page.getByTestId('connection-row').filter({ hasText: CONNECTION_NAME });
  const dbRow = page.getByTestId('database-row').filter({ hasText: new RegExp(`^${database}$`) });
  if (!(await dbRow.isVisible())) await row.click();
  await dbRow.click();
  await expect(page.getByTestId('workspace-sidebar')).toBeVisible();
  await page.waitForFunction(() => window.__pellory?.workspace !== undefined);
  return projectIdOf(database);
}

/** Light, then dark; `during` may keep a gesture going (a drag) across both shots. */
export async function shootBoth(page: Page, name: string) {
  mkdirSync(SHOTS, { recursive: true });
  for (const mode of ['light', 'dark'] as const) {
    await page.evaluate((themeMode) => window.__pellory.settings.getState().setThemeMode(themeMode), mode);
    await expect(page.locator('html')).toHaveClass(mode === 'dark' ? /\bdark\b/ : /^(?!.*\bdark\b)/);
    await page.screenshot({ path: `${SHOTS}/${name}-${mode}.png` });
  }
  await page.evaluate(() => window.__pellory.settings.getState().setThemeMode('light'));
}
