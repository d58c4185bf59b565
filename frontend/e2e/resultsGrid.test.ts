// The results panel and data grid on real query results in the real app (a console's result
// tabs and a table tab): pointer selection on the canvas and in the table rendering, copying to
// the clipboard, statistics, client sort and search, the row count and loading a truncated cell in
// full, checked against what the server received.

import { mkdirSync } from 'node:fs';
import type { Page } from '@playwright/test';
import type { QueryResult } from '../src/bridge/records.ts';
import type { ResultTab, WorkspaceTab } from '../src/shell/workspace/workspaceTab.ts';
import { expect, test, type Backend } from './backend.ts';
import { openDatabase, replaceEditorText, testConnection, testDatabase, uniqueName } from './workspaceSupport.ts';

const SHOTS = '/tmp/grid-shots';
const DB = testDatabase;

// A console's results pane gets room for a few dozen rows.
test.use({ viewport: { width: 1440, height: 1000 } });

const unique = (label: string) => uniqueName('grid', label);

interface Selection {
  rows: number[];
  range: { minRow: number; maxRow: number; minCol: number; maxCol: number } | null;
  columns: number[];
}

interface ShowOptions {
  kind: 'console' | 'table';
  /** The test's own name for the view; mapped to the result tab or table tab it produced. */
  viewId: string;
  sql?: string;
  tableName?: string;
}

/** The app opened on the test database, with what the grid tests need to drive and read it. */
interface GridApp {
  show(options: ShowOptions): Promise<void>;
  activate(viewId: string): Promise<void>;
  selection(viewId: string): Promise<Selection>;
  /** The result view shown now (sort and count fields). */
  view(): Promise<{ totalRows?: number | null; sortColumn?: string; sortDirection?: string } | null>;
}

const savedConnection = () => testConnection('Grid DB', '1700000000303', { dbname: DB() });

/** Runs one statement through a probe session of its own (not the workspace's). */
async function exec(page: Page, sql: string): Promise<QueryResult> {
  const result = await page.evaluate(
    async ({ config, sql }) => {
      const api = window.__pellory.DBService;
      const holder = window as unknown as { __gridProbe?: string };
      if (!holder.__gridProbe) {
        holder.__gridProbe = `probe_${Date.now()}_${Math.random()}`;
        await api.Connect({ ...config, id: holder.__gridProbe });
      }
      return api.ExecuteQuery(holder.__gridProbe, sql);
    },
    { config: savedConnection(), sql },
  );
  expect(result.error).toBe('');
  return result;
}

async function openGridApp(page: Page, backend: Backend): Promise<GridApp> {
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: backend.origin });
  const projectId = await openDatabase(page, backend.url, savedConnection(), DB());
  // The test's view names → [workspace tab id, result tab id (consoles)].
  const views = new Map<string, [string, string]>();

  const activeTab = () =>
    page.evaluate((projectId) => {
      const state = window.__pellory.workspace.tabs.get(projectId).getState();
      return (state.tabs as WorkspaceTab[]).find((tab) => tab.id === state.activeTabId) ?? null;
    }, projectId);

  const app: GridApp = {
    async show({ kind, viewId, sql, tableName }) {
      if (kind === 'table') {
        // The table was made after the list loaded.
        await page.getByTestId('refresh-tables').click();
        await page.getByTestId('sidebar-table').filter({ hasText: tableName! }).first().dblclick();
        await expect(page.locator('.results-status-text')).toContainText(/Read \d+ rows/);
        const tab = (await activeTab())!;
        views.set(viewId, [tab.id, tab.id]);
        return;
      }
      let tab = await activeTab();
      if (tab?.type !== 'script') {
        await page.keyboard.press('Control+t');
        await expect(page.locator('.cm-content')).toBeFocused();
      }
      const before = ((await activeTab())?.resultTabs ?? []).length;
      await replaceEditorText(page, sql!);
      await page.keyboard.press('Control+Enter');
      await expect.poll(async () => {
        const now = await activeTab();
        const active = (now?.resultTabs as ResultTab[] | undefined)?.find((result) => result.id === now?.activeResultTabId);
        return (now?.resultTabs ?? []).length > before && active !== undefined && active['isExecuting'] !== true;
      }).toBe(true);
      tab = (await activeTab())!;
      views.set(viewId, [tab.id, tab.activeResultTabId!]);
    },
    async activate(viewId) {
      const [tabId, resultId] = views.get(viewId)!;
      await page.evaluate(
        ({ projectId, tabId, resultId }) => {
          const store = window.__pellory.workspace.tabs.get(projectId);
          store.getState().setActiveTab(tabId);
          store.getState().updateTab(tabId, { activeResultTabId: resultId });
        },
        { projectId, tabId, resultId },
      );
    },
    async selection(viewId) {
      const [, resultId] = views.get(viewId)!;
      return page.evaluate(
        ({ projectId, resultId }) => {
          const store = window.__pellory.selection.get(projectId).getState();
          const selection = store.selectionOf(resultId);
          return {
            rows: [...selection.selectedRows].sort((a: number, b: number) => a - b),
            range: store.getEffectiveCellRange(resultId),
            columns: store.displayColumnIndexes[resultId] ?? [],
          };
        },
        { projectId, resultId },
      );
    },
    async view() {
      const tab = await activeTab();
      if (!tab) return null;
      if (tab.type !== 'script') return tab;
      return (tab.resultTabs as ResultTab[] | undefined)?.find((result) => result.id === tab.activeResultTabId) ?? null;
    },
  };
  return app;
}

/** A table of n rows: id, name, amount DECIMAL, note with a line break in row 3. */
async function makeNumbers(page: Page, rows: number): Promise<string> {
  const table = unique('t');
  await exec(page, `CREATE TABLE \`${table}\` (id INT PRIMARY KEY, name VARCHAR(40), amount DECIMAL(10,2), note TEXT)`);
  await exec(
    page,
    `INSERT INTO \`${table}\` SELECT seq, CONCAT('name ', seq), seq * 1.5, IF(seq = 3, 'first line\\nsecond line', NULL) FROM seq_1_to_${rows}`,
  );
  return table;
}

/** Centre of a grid cell on screen: rows counted (from 0) from the top edge of the scrolled body. */
async function cellPoint(page: Page, displayRow: number, column: string): Promise<{ x: number; y: number }> {
  const scroll = await page.getByTestId('grid-scroll').boundingBox();
  const header = await page.locator(`.data-grid-th[data-column-name="${column}"]`).boundingBox();
  if (!scroll || !header) throw new Error('grid not on screen');
  return { x: header.x + header.width / 2, y: scroll.y + displayRow * 26 + 13 };
}

async function clipboardAfterCopy(page: Page): Promise<string> {
  await page.evaluate(() => navigator.clipboard.writeText('(unchanged)'));
  await page.keyboard.press('Control+c');
  await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).not.toBe('(unchanged)');
  return page.evaluate(() => navigator.clipboard.readText());
}

function tsv(result: QueryResult): string {
  return result.rows.map((row) => row.map((v) => (v === null ? '' : String(v))).join('\t')).join('\n');
}

test('canvas: a drag selects a rectangle of row indexes, shows its statistics and Mod+C copies exactly those cells', async ({ page, backend }) => {
  const app = await openGridApp(page, backend);
  const table = await makeNumbers(page, 200);
  await app.show({ kind: 'console', viewId: 'subresult-1', sql: `SELECT id, name, amount FROM \`${table}\` ORDER BY id` });
  await expect(page.getByTestId('data-grid')).toHaveAttribute('data-render-mode', 'canvas');

  // Dragged upwards: the results pane of a console is short, and a drag that ends near its bottom
  // edge scrolls on by design.
  const from = await cellPoint(page, 3, 'amount');
  const to = await cellPoint(page, 1, 'id');
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 4 });
  await page.mouse.move(to.x, to.y, { steps: 4 });
  await page.mouse.up();

  expect(await app.selection('subresult-1').then((s) => s.range)).toEqual({ minRow: 1, maxRow: 3, minCol: 0, maxCol: 2 });
  const expected = await exec(page, `SELECT id, name, amount FROM \`${table}\` WHERE id BETWEEN 2 AND 4 ORDER BY id`);
  const sums = await exec(page, `SELECT SUM(id) + SUM(amount), MIN(id), MAX(amount) FROM \`${table}\` WHERE id BETWEEN 2 AND 4`);
  const [sum, min, max] = sums.rows[0]!.map(Number);
  const stats = page.getByTestId('results-stats');
  await expect(stats.locator('[data-stat="sum"] .results-stat-value')).toHaveText(String(sum));
  await expect(stats.locator('[data-stat="min"] .results-stat-value')).toHaveText(String(min));
  await expect(stats.locator('[data-stat="max"] .results-stat-value')).toHaveText(String(max));
  await expect(stats.locator('[data-stat="cells"] .results-stat-value')).toHaveText('9');

  expect(await clipboardAfterCopy(page)).toBe(tsv(expected));

  mkdirSync(SHOTS, { recursive: true });
  await page.getByTestId('results-panel').screenshot({ path: `${SHOTS}/canvas-light.png` });

  // Holding the pointer near the bottom edge during a drag scrolls and extends the range past the screen.
  const scroll = (await page.getByTestId('grid-scroll').boundingBox())!;
  const visibleRows = Math.floor(scroll.height / 26);
  const start = await cellPoint(page, 0, 'name');
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(start.x, scroll.y + scroll.height - 6, { steps: 5 });
  await expect.poll(async () => (await app.selection('subresult-1').then((s) => s.range))?.maxRow ?? 0).toBeGreaterThan(visibleRows + 20);
  await page.mouse.up();
  const afterRelease = await app.selection('subresult-1').then((s) => s.range);
  await page.mouse.move(start.x, start.y, { steps: 3 });
  expect(await app.selection('subresult-1').then((s) => s.range)).toEqual(afterRelease);
  expect(afterRelease).toMatchObject({ minRow: 0, minCol: 1, maxCol: 1 });
});

test('a column grows by the distance its resize handle is dragged, and clicks on the handle do not sort', async ({ page, backend }) => {
  const app = await openGridApp(page, backend);
  const table = await makeNumbers(page, 50);
  await app.show({ kind: 'console', viewId: 'subresult-r', sql: `SELECT id, name FROM \`${table}\`` });
  const header = page.locator('.data-grid-th[data-column-name="id"]');
  const before = (await header.boundingBox())!;
  const handle = (await header.locator('.data-grid-resize').boundingBox())!;
  await page.mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2);
  await page.mouse.down();
  await page.mouse.move(handle.x + handle.width / 2 + 80, handle.y + handle.height / 2, { steps: 4 });
  await page.mouse.up();
  // Widths are kept in whole pixels; the fill share before the drag may have had a fraction.
  expect(Math.abs((await header.boundingBox())!.width - (before.width + 80))).toBeLessThanOrEqual(1);
  expect(await app.view().then((v) => v?.sortColumn)).toBeUndefined();
});

test('scroll position is kept per view across switching views', async ({ page, backend }) => {
  const app = await openGridApp(page, backend);
  const table = await makeNumbers(page, 1000);
  const show = (viewId: string, sql: string) => app.show({ kind: 'console', viewId, sql });
  await show('subresult-a', `SELECT * FROM \`${table}\` LIMIT 1000`);
  await page.getByTestId('grid-scroll').evaluate((el) => {
    el.scrollTop = 26 * 400;
  });
  await show('subresult-b', `SELECT id FROM \`${table}\` LIMIT 10`);
  await expect.poll(() => page.getByTestId('grid-scroll').evaluate((el) => el.scrollTop)).toBe(0);
  await app.activate('subresult-a');
  await expect.poll(() => page.getByTestId('grid-scroll').evaluate((el) => el.scrollTop)).toBe(26 * 400);
  // The row at the top edge is the 401st.
  const top = await cellPoint(page, 0, 'id');
  await page.mouse.click(top.x, top.y);
  expect(await clipboardAfterCopy(page)).toBe('401');
});

test('canvas: client sort and search change the display order, Shift-click spans row indexes, row numbers select rows', async ({ page, backend }) => {
  const app = await openGridApp(page, backend);
  const table = await makeNumbers(page, 200);
  await app.show({ kind: 'console', viewId: 'subresult-2', sql: `SELECT id, name, note FROM \`${table}\`` });

  await page.locator('.data-grid-th[data-column-name="id"]').getByTestId('grid-sort-desc').click();
  expect(await app.view()).toMatchObject({ sortColumn: 'id', sortDirection: 'desc' });
  const top = await cellPoint(page, 0, 'id');
  await page.mouse.click(top.x, top.y);
  expect(await clipboardAfterCopy(page)).toBe('200');

  // Shift-click two rows further down: the range runs between the two row indexes (199 and 197).
  const third = await cellPoint(page, 2, 'name');
  await page.keyboard.down('Shift');
  await page.mouse.click(third.x, third.y);
  await page.keyboard.up('Shift');
  expect(await app.selection('subresult-2').then((s) => s.range)).toEqual({ minRow: 197, maxRow: 199, minCol: 0, maxCol: 1 });

  await page.getByTestId('results-search').fill('name 19');
  const matching = await exec(page, `SELECT COUNT(*) FROM \`${table}\` WHERE name LIKE '%name 19%'`);
  await expect(page.getByTestId('results-status')).toContainText(`Filtered: ${matching.rows[0]![0]} / 200`);
  const scroll = (await page.getByTestId('grid-scroll').boundingBox())!;
  await page.mouse.click(scroll.x + 20, scroll.y + 13);
  // The first shown row is the largest matching id; rows arrive in id order, so its index is id - 1.
  const largest = await exec(page, `SELECT MAX(id) FROM \`${table}\` WHERE name LIKE '%name 19%'`);
  expect(await app.selection('subresult-2').then((s) => s.rows)).toEqual([Number(largest.rows[0]![0]) - 1]);

  // Hidden columns are not searched.
  await page.getByTestId('results-columns').click();
  await page.getByTestId('results-columns-menu').getByLabel('name', { exact: true }).uncheck();
  await page.keyboard.press('Escape');
  await expect(page.getByTestId('results-columns')).toHaveText('2 columns selected');
  await expect(page.getByTestId('results-status')).toContainText('Filtered: 0 / 200');
  expect(await app.selection('subresult-2').then((s) => s.columns)).toEqual([0, 2]);

  await page.evaluate(() => document.documentElement.classList.add('dark'));
  await page.getByTestId('results-search').fill('');
  await page.getByTestId('results-panel').screenshot({ path: `${SHOTS}/canvas-dark.png` });
});

test('table rendering: clicks map to cells, Tab opens the row data with exact decimals, Mod+C copies the range', async ({ page, backend }) => {
  const app = await openGridApp(page, backend);
  await page.evaluate(() => window.__pellory.settings.getState().setGridRenderMode('dom'));
  const table = await makeNumbers(page, 500);
  await app.show({ kind: 'console', viewId: 'subresult-3', sql: `SELECT id, name, amount FROM \`${table}\` ORDER BY id` });
  await expect(page.getByTestId('data-grid')).toHaveAttribute('data-render-mode', 'dom');
  // Only a window of rows is in the document.
  expect(await page.locator('.data-grid-table tr[data-row-index]').count()).toBeLessThan(300);

  await page.locator('td[data-row-index="4"][data-column-name="name"]').click();
  await page.locator('td[data-row-index="6"][data-column-name="amount"]').click({ modifiers: ['Shift'] });
  const expected = await exec(page, `SELECT name, amount FROM \`${table}\` WHERE id BETWEEN 5 AND 7 ORDER BY id`);
  expect(await clipboardAfterCopy(page)).toBe(tsv(expected));

  await page.keyboard.press('Tab');
  const dialog = page.getByTestId('row-data-dialog');
  await expect(dialog).toContainText('Row 7');
  const amount = await exec(page, `SELECT amount FROM \`${table}\` WHERE id = 7`);
  await expect(dialog.getByTestId('row-data-text')).toContainText(`"amount": ${amount.rows[0]![0]}`);
  await expect(dialog.getByTestId('row-data-text')).toContainText('"name": "name 7"');
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
  await page.getByTestId('results-panel').screenshot({ path: `${SHOTS}/dom-light.png` });
});

test('row count: the count statement reaches the server and its answer becomes the total', async ({ page, backend }) => {
  const app = await openGridApp(page, backend);
  const table = await makeNumbers(page, 321);
  await exec(page, "SET GLOBAL log_output = 'TABLE'");
  await exec(page, 'SET GLOBAL general_log = 1');
  await app.show({ kind: 'console', viewId: 'subresult-4', sql: `SELECT id FROM \`${table}\` WHERE id > 20 LIMIT 5` });
  await page.getByTestId('results-count').click();
  await expect(page.getByTestId('results-count')).toHaveText('Total 301');
  const logged = await exec(page, `SELECT argument FROM mysql.general_log WHERE argument LIKE '%COUNT(*)%${table}%' AND argument NOT LIKE '%general_log%'`);
  expect(logged.rows.length).toBe(1);
  expect(String(logged.rows[0]![0])).toContain(`SELECT id FROM \`${table}\` WHERE id > 20`);
  expect(String(logged.rows[0]![0])).not.toContain('LIMIT 5');
});

test('cell details: a truncated value loads in full by primary key, with hostile names quoted in what the server receives', async ({ page, backend }) => {
  const app = await openGridApp(page, backend);
  const table = `${unique('w')}\`q`;
  const quoted = '`' + table.replaceAll('`', '``') + '`';
  await exec(page, `CREATE TABLE ${quoted} (\`i\`\`d\` VARCHAR(20) PRIMARY KEY, \`bo'dy\` TEXT)`);
  const body = `${"it's ".repeat(2000)}END`;
  await exec(page, `INSERT INTO ${quoted} VALUES ('k''1', '${body.replaceAll("'", "''")}')`);
  await exec(page, "SET GLOBAL log_output = 'TABLE'");
  await exec(page, 'SET GLOBAL general_log = 1');
  await app.show({ kind: 'table', viewId: 'table-1', tableName: table });

  const cell = await cellPoint(page, 0, "bo'dy");
  await page.mouse.move(cell.x, cell.y);
  await page.getByTestId('grid-cell-details').click();
  const dialog = page.getByTestId('cell-details-dialog');
  await expect(dialog.getByTestId('cell-details-banner')).toContainText('Browse view shows a truncated preview');
  await dialog.getByTestId('cell-details-load').click();
  await expect(dialog.getByTestId('cell-details-banner')).toHaveCount(0);
  await expect(dialog.getByTestId('cell-details-text')).toContainText('END');

  const logged = await exec(page, "SELECT argument FROM mysql.general_log WHERE argument LIKE '/* pellory:full-cells */%'");
  // The backend sends the statement without its final semicolon.
  const statement = `/* pellory:full-cells */ SELECT \`bo'dy\` FROM \`${DB()}\`.${quoted} WHERE \`i\`\`d\` = 'k''1' LIMIT 1`;
  expect(logged.rows.map((r) => String(r[0]))).toContain(statement);
  await dialog.screenshot({ path: `${SHOTS}/cell-details-light.png` });
});

test('a closed table tab forgets its selection: the same table opened again starts with none', async ({ page, backend }) => {
  const app = await openGridApp(page, backend);
  await page.evaluate(() => window.__pellory.settings.getState().setGridRenderMode('dom'));
  const table = await makeNumbers(page, 20);
  await app.show({ kind: 'table', viewId: 'table-2', tableName: table });
  await page.locator('td[data-row-index="1"][data-column-name="name"]').click();
  await page.locator('td[data-row-index="3"][data-column-name="amount"]').click({ modifiers: ['Shift'] });
  expect((await app.selection('table-2')).range).toMatchObject({ minRow: 1, minCol: 1, maxCol: 2 });

  await page.locator('.workspace-tab.active').getByTestId('workspace-tab-close').click();
  await app.show({ kind: 'table', viewId: 'table-2', tableName: table });
  expect((await app.selection('table-2')).range).toBeNull();
});
