// Steps most browser tests share: saved connections to the throw-away MariaDB, SQL run through a
// side session of the page's backend, the server's general log, the app opened on a database
// workspace, text typed into a code editor, unique names and light/dark screenshots.

import { mkdirSync } from 'node:fs';
import type { Locator, Page } from '@playwright/test';
import type { ConnectionConfig } from '../src/bridge/records.ts';
import { newConnectionDraft } from '../src/shell/connections/connectionRecord.ts';
import { expect, server } from './backend.ts';
import { openApp } from './pageApi.ts';

export const testDatabase = () => server('PELLORY_TEST_MYSQL_DATABASE');

/** A saved connection to the test server; `extra` overrides any field. */
export function testConnection(name: string, id: string, extra: Partial<ConnectionConfig> = {}): ConnectionConfig {
  return {
    ...newConnectionDraft(name),
    id,
    host: server('PELLORY_TEST_MYSQL_HOST'),
    port: server('PELLORY_TEST_MYSQL_PORT'),
    user: server('PELLORY_TEST_MYSQL_USER'),
    password: server('PELLORY_TEST_MYSQL_PASSWORD'),
    ...extra,
  };
}

/** The id the app gives the project of a database opened through a connection. */
export const projectIdOf = (connection: ConnectionConfig, database: string) => `${connection.id}_${database}`;

/** A name no other run uses: the parts joined by "_" and a random tail. */
export const uniqueName = (...parts: string[]) =>
  `${[...parts, ''].join('_')}${Date.now().toString(36)}${Math.floor(Math.random() * 1e6)}`;

function sqlString(text: string): string {
  return "'" + text.replaceAll('\\', '\\\\').replaceAll("'", "''") + "'";
}

export async function saveConnections(page: Page, list: ConnectionConfig[]): Promise<void> {
  await page.evaluate((connections) => window.__pellory.StorageService.SaveConnections(connections), list);
}

/**
 * Runs statements on the test database through a throw-away session of the page's backend (not
 * the workspace's); fails the test on any error. Gives each statement's rows.
 */
export async function runSql(page: Page, statements: string[]): Promise<unknown[][][]> {
  const outcome = await page.evaluate(
    async ({ config, statements }) => {
      const api = window.__pellory.DBService;
      const session = { ...config, id: `side_${Date.now()}_${Math.random()}` };
      await api.Connect(session);
      const errors: string[] = [];
      const rows: unknown[][][] = [];
      for (const sql of statements) {
        const result = await api.ExecuteQuery(session.id, sql);
        if (result.error) errors.push(`${sql}: ${result.error}`);
        rows.push(result.rows);
      }
      await api.Disconnect(session.id);
      return { errors, rows };
    },
    { config: testConnection('Side session', 'side', { dbname: testDatabase() }), statements },
  );
  expect(outcome.errors).toStrictEqual([]);
  return outcome.rows;
}

export async function startGeneralLog(page: Page): Promise<void> {
  await runSql(page, ["SET GLOBAL log_output = 'TABLE'", 'SET GLOBAL general_log = 1']);
}

/**
 * Statements the server received that contain the text, oldest first (the backend sends them
 * without their closing semicolon). The log's own queries are left out.
 */
export async function loggedStatements(page: Page, mention: string): Promise<string[]> {
  const [rows = []] = await runSql(page, [
    `SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log WHERE command_type = 'Query' AND INSTR(CONVERT(argument USING utf8mb4), ${sqlString(mention)}) > 0 AND CONVERT(argument USING utf8mb4) NOT LIKE '%general_log%' ORDER BY event_time, thread_id`,
  ]);
  return rows.map((row) => String(row[0]));
}

export const activeProjectTab = (page: Page) => page.locator('[data-testid="project-tab"][aria-selected="true"]');

export const connectionRow = (page: Page, name: string) =>
  page.getByTestId('connection-row').filter({ has: page.getByTestId('connection-name').getByText(name, { exact: true }) });
export const databaseRow = (page: Page, database: string) =>
  page.getByTestId('database-row').filter({ hasText: new RegExp(`^${database}$`) });

/** Opens `database` of the named connection from the connections tree, expanding it if needed. */
export async function openFromTree(page: Page, connectionName: string, database: string): Promise<void> {
  if (!(await databaseRow(page, database).isVisible())) await connectionRow(page, connectionName).click();
  await expect(databaseRow(page, database)).toBeVisible();
  await databaseRow(page, database).click();
  await expect(activeProjectTab(page)).toContainText(`${connectionName}/${database}`);
}

export interface OpenDatabaseOptions {
  /** Save `connection` as the only saved one first (default true). */
  save?: boolean;
}

/**
 * Opens the app at `url` and `database` of `connection` as the active project; waits for its
 * workspace (not for the sidebar's table list). Gives the project id.
 */
export async function openDatabase(
  page: Page,
  url: string,
  connection: ConnectionConfig,
  database = testDatabase(),
  { save = true }: OpenDatabaseOptions = {},
): Promise<string> {
  if (save) {
    if (!page.url().startsWith(new URL(url).origin)) await openApp(page, url);
    await saveConnections(page, [connection]);
  }
  await openApp(page, url);
  await openFromTree(page, connection.name, database);
  await expect(page.getByTestId('workspace')).toBeVisible();
  return projectIdOf(connection, database);
}

/**
 * Starts the general log, opens `database` and a console on it (Mod+T), its editor focused. The
 * grid is switched to its table rendering so that tests can read the cells.
 */
export async function openConsole(page: Page, url: string, connection: ConnectionConfig, database = testDatabase()): Promise<string> {
  await openApp(page, url);
  await startGeneralLog(page);
  const projectId = await openDatabase(page, url, connection, database);
  await page.evaluate(() => window.__pellory.settings.getState().setGridRenderMode('dom'));
  await page.keyboard.press('Control+t');
  await expect(page.locator('.console-editor .cm-content')).toBeFocused();
  return projectId;
}

export interface ReplaceTextOptions {
  /** The editor's content element (default: the first code editor's). */
  editor?: Locator;
  /** Where to click in it to take the focus. */
  at?: { x: number; y: number };
}

/** Replaces all text of a code editor with `text`, as a paste would. */
export async function replaceEditorText(page: Page, text: string, { editor, at }: ReplaceTextOptions = {}): Promise<void> {
  await (editor ?? page.locator('.cm-content').first()).click(at ? { position: at } : undefined);
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Delete');
  await page.keyboard.insertText(text);
}

/** Screenshots `<folder>/<name>-light.png` and `-dark.png`, then goes back to light. */
export async function shootLightAndDark(page: Page, folder: string, name: string): Promise<void> {
  mkdirSync(folder, { recursive: true });
  for (const mode of ['light', 'dark'] as const) {
    await page.evaluate((themeMode) => window.__pellory.settings.getState().setThemeMode(themeMode), mode);
    await expect(page.locator('html')).toHaveClass(mode === 'dark' ? /\bdark\b/ : /^(?!.*\bdark\b)/);
    await page.screenshot({ path: `${folder}/${name}-${mode}.png` });
  }
  await page.evaluate(() => window.__pellory.settings.getState().setThemeMode('light'));
}
