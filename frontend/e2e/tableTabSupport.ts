// Shared steps of the table tab and copy-as-SQL browser tests: a saved connection to the
// throw-away MariaDB, statements run through the page's own bridge, the server's general log.

import type { Page } from '@playwright/test';
import type { ConnectionConfig } from '../src/bridge/records.ts';
import { newConnectionDraft } from '../src/shell/connections/connectionRecord.ts';
import { expect, server } from './backend.ts';
import { openApp } from './pageApi.ts';

export const CONNECTION_ID = '1700000000777';
const CONNECTION_NAME = 'Table view DB';

export const database = () => server('PELLORY_TEST_MYSQL_DATABASE');
export const projectId = () => `${CONNECTION_ID}_${database()}`;
export const uniqueTable = (label: string) => `tv_${label}_${Date.now().toString(36)}${Math.floor(Math.random() * 1e4)}`;

function savedConnection(): ConnectionConfig {
  return {
    ...newConnectionDraft(CONNECTION_NAME),
    id: CONNECTION_ID,
    host: server('PELLORY_TEST_MYSQL_HOST'),
    port: server('PELLORY_TEST_MYSQL_PORT'),
    user: server('PELLORY_TEST_MYSQL_USER'),
    password: server('PELLORY_TEST_MYSQL_PASSWORD'),
    dbname: database(),
  };
}

/** Runs statements through a throw-away session of the page's backend; gives each result's rows. */
export async function runSql(page: Page, statements: string[]): Promise<unknown[][][]> {
  const outcome = await page.evaluate(
    async ({ config, statements }) => {
      const api = window.__pellory.DBService;
      const session = { ...config, id: `setup_${Date.now()}_${Math.random()}` };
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
    { config: savedConnection(), statements },
  );
  expect(outcome.errors).toStrictEqual([]);
  return outcome.rows;
}

/** Statements the server received that mention the text, oldest first. */
export async function loggedStatements(page: Page, mention: string): Promise<string[]> {
  const [rows = []] = await runSql(page, [
    `SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log WHERE command_type = 'Query' AND INSTR(CONVERT(argument USING utf8mb4), ${sqlString(mention)}) > 0 AND CONVERT(argument USING utf8mb4) NOT LIKE '%general_log%' ORDER BY event_time, thread_id`,
  ]);
  return rows.map((row) => String(row[0]));
}

export function sqlString(text: string): string {
  return "'" + text.replaceAll('\\', '\\\\').replaceAll("'", "''") + "'";
}

export async function startGeneralLog(page: Page): Promise<void> {
  await runSql(page, ["SET GLOBAL log_output = 'TABLE'", 'SET GLOBAL general_log = 1']);
}

/** Opens the app with the saved connection and the test database as the active project. */
export async function openProject(page: Page, url: string): Promise<void> {
  await openApp(page, url);
  await page.evaluate((list) => window.__pellory.StorageService.SaveConnections(list), [savedConnection()]);
  await openApp(page, url);
  const connection = page.getByTestId('connection-row').filter({ hasText: CONNECTION_NAME });
  const databaseRow = page.getByTestId('database-row').filter({ hasText: new RegExp(`^${database()}$`) });
  if (!(await databaseRow.isVisible())) await connection.click();
  await databaseRow.click();
  await expect(page.locator('[data-testid="project-tab"][aria-selected="true"]')).toContainText(database());
}

export async function openTableTab(page: Page, table: string): Promise<void> {
  await page.evaluate(({ projectId, database, table }) => window.__pellory.workspace.openTable(projectId, database, table), {
    projectId: projectId(),
    database: database(),
    table,
  });
  await expect(page.getByTestId('where-input')).toBeVisible();
}

export async function closeTableTab(page: Page, table: string): Promise<void> {
  const closed = await page.evaluate(
    ({ projectId, tabId }) => window.__pellory.workspace.closeTab(projectId, tabId),
    { projectId: projectId(), tabId: `table-${projectId()}-${database()}-${table}` },
  );
  expect(closed).toBe(true);
}

/** Window coordinates of a data cell on the grid (canvas or table rendering). */
export async function cellPoint(page: Page, column: string, displayRow: number): Promise<{ x: number; y: number }> {
  const header = await page.locator(`.data-grid-th[data-column-name="${column}"]`).boundingBox();
  const body = await page.getByTestId('grid-scroll').boundingBox();
  if (!header || !body) throw new Error('grid not shown');
  return { x: header.x + Math.min(header.width / 2, 40), y: body.y + displayRow * 26 + 13 };
}

export async function shoot(page: Page, name: string): Promise<void> {
  for (const mode of ['light', 'dark'] as const) {
    await page.evaluate((themeMode) => window.__pellory.settings.getState().setThemeMode(themeMode), mode);
    await page.waitForTimeout(150);
    await page.screenshot({ path: `/tmp/tableview-shots/${name}-${mode}.png` });
  }
}
