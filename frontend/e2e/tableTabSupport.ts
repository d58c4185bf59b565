// Steps of the table tab, copy-as-SQL and transfer browser tests: the saved connection they open
// the test database through, and the table tab of a table on it.

import type { Page } from '@playwright/test';
import { expect } from './backend.ts';
import { openDatabase, projectIdOf, testConnection, testDatabase } from './workspaceSupport.ts';

const connection = () => testConnection('Table view DB', '1700000000777', { dbname: testDatabase() });

export const projectId = () => projectIdOf(connection(), testDatabase());

/** Opens the app with the saved connection and the test database as the active project. */
export async function openProject(page: Page, url: string): Promise<void> {
  await openDatabase(page, url, connection());
}

export async function openTableTab(page: Page, table: string): Promise<void> {
  await page.evaluate(({ projectId, database, table }) => window.__pellory.workspace.openTable(projectId, database, table), {
    projectId: projectId(),
    database: testDatabase(),
    table,
  });
  await expect(page.getByTestId('where-input')).toBeVisible();
}

export async function closeTableTab(page: Page, table: string): Promise<void> {
  const closed = await page.evaluate(
    ({ projectId, tabId }) => window.__pellory.workspace.closeTab(projectId, tabId),
    { projectId: projectId(), tabId: `table-${projectId()}-${testDatabase()}-${table}` },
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
