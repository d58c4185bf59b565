// Database export and import and result export through the real app, backend and MariaDB:
// what reaches the file (its bytes, or the tables the mariadb client loads from it) and what
// reaches the server.

import type { Page } from '@playwright/test';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test } from './backend.ts';
import { cellPoint, openProject, openTableTab } from './tableTabSupport.ts';
import { answerPath, checksums, closeDialog, holdTableLock, openReadOnlyProject, runClient } from './transferSupport.ts';
import {
  loggedStatements,
  openDatabase,
  runSql,
  shootLightAndDark,
  startGeneralLog,
  testConnection,
  testDatabase,
  uniqueName,
} from './workspaceSupport.ts';

const SHOTS = '/tmp/transfer-shots';
let folder = '';

test.beforeEach(async ({ page }) => {
  await page.setViewportSize({ width: 1440, height: 860 });
  folder = mkdtempSync(join(tmpdir(), 'pellory-transfer-'));
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

const shoot = (page: Page, name: string) => shootLightAndDark(page, SHOTS, name);

const ALL_BYTES = Array.from({ length: 256 }, (_, byte) => byte.toString(16).padStart(2, '0')).join('');

test('exports the chosen tables as a dump that the mariadb client loads into a fresh database', async ({ page, backend }) => {
  const prefix = uniqueName('xf', 'exp');
  const tables = [`${prefix}_blob`, `${prefix}_gen`, `${prefix}_types`];
  const skipped = `${prefix}_skip`;
  await openProject(page, backend.url);
  await runSql(page, [
    `CREATE TABLE \`${prefix}_types\` (id INT PRIMARY KEY, name VARCHAR(40), note TEXT NULL, amount DECIMAL(10,2), ratio DOUBLE, at DATETIME(3) NULL) DEFAULT CHARSET=utf8mb4`,
    `INSERT INTO \`${prefix}_types\` VALUES (1, 'It''s', 'line\\nbreak \\\\ back\\ttab', 12.50, 1000000, '2024-01-02 03:04:05.120'), (2, '数据 ✓', NULL, -5, 0.00001, NULL), (3, '', '', 0, 3, '0000-00-00 00:00:00')`,
    `CREATE TABLE \`${prefix}_blob\` (id INT PRIMARY KEY, data BLOB NULL)`,
    `INSERT INTO \`${prefix}_blob\` VALUES (1, UNHEX('${ALL_BYTES}')), (2, ''), (3, NULL), (4, UNHEX('FF00FE27225C0A0D1A'))`,
    `CREATE TABLE \`${prefix}_gen\` (id INT PRIMARY KEY, a INT, b INT AS (a * 2) VIRTUAL)`,
    `INSERT INTO \`${prefix}_gen\` (id, a) VALUES (1, 10), (2, NULL)`,
    `CREATE TABLE \`${skipped}\` (id INT)`,
  ]);

  await page.getByRole('button', { name: 'Export DB' }).click();
  const dialog = page.getByTestId('table-select-dialog');
  await expect(dialog).toBeVisible();
  await expect(page.getByTestId('table-select-search')).toBeFocused();
  // Other tests add tables to the shared database at any time: the total is the one the dialog
  // listed when it opened, everything selected.
  await expect(page.getByTestId('table-select-count')).toHaveText(/^(\d+) \/ \1 tables selected$/);
  const total = Number((await page.getByTestId('table-select-count').textContent())!.split(' ')[0]);
  expect(total).toBeGreaterThanOrEqual(4);
  // Clear everything, then pick the test's tables through the search, all but one.
  await page.getByTestId('table-select-clear').click();
  await page.getByTestId('table-select-search').fill(prefix.toUpperCase());
  await dialog.getByRole('button', { name: 'Select all in list' }).click();
  await dialog.getByRole('checkbox', { name: skipped, exact: true }).uncheck();
  await expect(page.getByTestId('table-select-count')).toHaveText(`3 / ${total} tables selected`);
  await page.getByTestId('table-select-search').fill('no such table here');
  await expect(page.getByTestId('table-select-list')).toHaveText('0 matches');
  await page.getByTestId('table-select-search').fill(prefix);
  await shoot(page, 'table-selection');
  await page.getByTestId('table-select-confirm').click();

  const file = join(folder, 'dump.sql');
  const offered = await answerPath(page, file);
  expect(offered).toMatch(new RegExp(`[/\\\\]${testDatabase()}_\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d-\\d{3}Z\\.sql$`));
  expect(await closeDialog(page, 'Export complete')).toBe(`Database "${testDatabase()}" exported as SQL (3 tables).`);

  const dump = readFileSync(file);
  const text = dump.toString('latin1');
  expect(text.split('\n')[1]).toBe(`-- Database: ${testDatabase()}`);
  expect(text).not.toContain(skipped);
  // The chosen tables in the sorted order of the list.
  const order = tables.map((table) => text.indexOf(`-- Table structure for ${table}\n`));
  expect(order.every((position, index) => position > 0 && (index === 0 || position > order[index - 1]!))).toBe(true);

  const fresh = uniqueName('xf', 'load');
  const retargeted = Buffer.from(
    text
      .replace(`CREATE DATABASE IF NOT EXISTS \`${testDatabase()}\` `, `CREATE DATABASE IF NOT EXISTS \`${fresh}\` `)
      .replace(`USE \`${testDatabase()}\`;`, `USE \`${fresh}\`;`),
    'latin1',
  );
  try {
    runClient('mariadb', ['--binary-mode', '--default-character-set=utf8mb4'], retargeted);
    expect(await checksums(page, fresh, tables)).toStrictEqual(await checksums(page, testDatabase(), tables));
  } finally {
    await runSql(page, [`DROP DATABASE IF EXISTS \`${fresh}\``]);
  }
});

test('exports a database with views, routines and triggers as chosen by default, and the mariadb client reloads all of it', async ({ page, backend }) => {
  const source = uniqueName('xf', 'objs');
  const fresh = uniqueName('xf', 'objload');
  const setup = [
    `CREATE DATABASE \`${source}\` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;`,
    `USE \`${source}\`;`,
    'CREATE TABLE items (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40) NOT NULL);',
    'CREATE TABLE log (id INT AUTO_INCREMENT PRIMARY KEY, what VARCHAR(60));',
    "SET sql_mode = 'NO_AUTO_VALUE_ON_ZERO';",
    "INSERT INTO items VALUES (0, 'zero'), (1, 'star 🌟');",
    'SET sql_mode = DEFAULT;',
    'DELIMITER ;;',
    "CREATE FUNCTION shout(s VARCHAR(40)) RETURNS VARCHAR(41) DETERMINISTIC BEGIN RETURN CONCAT(UPPER(s), '!'); END;;",
    'CREATE TRIGGER items_ai AFTER INSERT ON items FOR EACH ROW BEGIN INSERT INTO log (what) VALUES (NEW.name); END;;',
    'DELIMITER ;',
    'CREATE VIEW loud AS SELECT id, shout(name) AS shouted FROM items;',
  ].join('\n');
  runClient('mariadb', ['--default-character-set=utf8mb4'], Buffer.from(setup));
  try {
    await openDatabase(page, backend.url, testConnection('Objects DB', '1700000000931'), source);
    await page.getByRole('button', { name: 'Export DB' }).click();
    const dialog = page.getByTestId('table-select-dialog');
    await expect(dialog).toBeVisible();
    // Tables and views apart, everything selected.
    await expect(page.getByTestId('table-select-count')).toHaveText('3 / 3 tables selected');
    await expect(page.getByTestId('table-select-group')).toHaveText(['Tables', 'Views']);
    await expect(dialog.locator('[data-kind="table"] .table-select-name')).toHaveText(['items', 'log']);
    await expect(dialog.locator('[data-kind="view"] .table-select-name')).toHaveText(['loud']);
    await expect(dialog.locator('[data-kind="view"] .table-select-badge')).toHaveText(['view']);
    await expect(dialog.locator('[data-kind="table"] .table-select-badge')).toHaveCount(0);
    await expect(dialog.getByRole('checkbox', { name: 'loud', exact: true })).toBeChecked();
    await shoot(page, 'table-selection-views');
    await page.getByTestId('table-select-confirm').click();

    const file = join(folder, 'objects.sql');
    await answerPath(page, file);
    expect(await closeDialog(page, 'Export complete')).toBe(`Database "${source}" exported as SQL (3 tables).`);

    const text = readFileSync(file, 'utf8');
    expect(text).toContain('SET NAMES utf8mb4;\n');
    expect(text).toContain(`CREATE DATABASE IF NOT EXISTS \`${source}\` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;\n`);
    const order = ['-- Table structure for items\n', '-- Function structure for shout\n', '-- View structure for loud\n', '-- Trigger structure for items_ai\n'].map((title) =>
      text.indexOf(title),
    );
    expect(order.every((position, index) => position > 0 && (index === 0 || position > order[index - 1]!))).toBe(true);

    runClient('mariadb', [], Buffer.from(text.replaceAll(`\`${source}\``, `\`${fresh}\``)));
    expect(await checksums(page, fresh, ['items', 'log'])).toStrictEqual(await checksums(page, source, ['items', 'log']));
    const [shouted = [], logged = [], triggers = []] = await runSql(page, [
      `SELECT shouted FROM \`${fresh}\`.loud ORDER BY id`,
      `SELECT COUNT(*) FROM \`${fresh}\`.log`,
      `SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '${fresh}'`,
    ]);
    expect(shouted.map((row) => row[0])).toStrictEqual(['ZERO!', 'STAR 🌟!']);
    // The trigger came back after the rows, so the reload did not fire it.
    expect(logged.map((row) => Number(row[0]))).toStrictEqual([0]);
    expect(triggers.map((row) => row[0])).toStrictEqual(['items_ai']);
  } finally {
    runClient('mariadb', ['-e', `DROP DATABASE IF EXISTS \`${source}\`; DROP DATABASE IF EXISTS \`${fresh}\``]);
  }
});

test('shows live progress of a database export, and Cancel leaves no file behind', async ({ page, backend }) => {
  const big = uniqueName('xf', 'big');
  const locked = uniqueName('xf', 'locked');
  await openProject(page, backend.url);
  await runSql(page, [
    `CREATE TABLE \`${big}\` (id INT PRIMARY KEY, label VARCHAR(60))`,
    `INSERT INTO \`${big}\` SELECT seq, CONCAT('row number ', seq) FROM seq_1_to_200000`,
    `CREATE TABLE \`${locked}\` (id INT PRIMARY KEY)`,
  ]);
  // Another session holds the second table, so the export waits there until it is cancelled.
  const holder = holdTableLock(`${testDatabase()}.${locked}`);
  try {
    await expect.poll(() => sleeping(page, 'SELECT SLEEP(120)')).toBe(1);
    await page.getByRole('button', { name: 'Export DB' }).click();
    await page.getByTestId('table-select-clear').click();
    for (const table of [big, locked]) {
      await page.getByTestId('table-select-search').fill(table);
      await page.getByTestId('table-select-dialog').getByRole('checkbox', { name: table, exact: true }).check();
    }
    await page.getByTestId('table-select-confirm').click();
    const file = join(folder, 'big.sql');
    await answerPath(page, file);

    const panel = page.getByTestId('transfer-panel');
    await expect(page.getByTestId('transfer-detail')).toHaveText(`Exporting table ${locked} · 200,000 rows written`);
    await expect(page.getByTestId('transfer-count')).toHaveText('Export progress: 1 / 2');
    await expect(panel).toContainText('50%');
    await shoot(page, 'export-in-progress');
    await page.getByTestId('transfer-cancel').click();
    expect(await closeDialog(page, 'Export cancelled')).toBe('Database export cancelled. No SQL file was written.');
    await expect(panel).toBeHidden();
    expect(readdirSync(folder)).toStrictEqual([]);
  } finally {
    holder.kill();
  }
});

test('imports a mariadb-dump file with binary bytes, byte for byte', async ({ page, backend }) => {
  const source = uniqueName('xf', 'src');
  const table = uniqueName('xf', 'bin');
  await openProject(page, backend.url);
  await runSql(page, [
    `CREATE DATABASE \`${source}\``,
    `CREATE TABLE \`${source}\`.\`${table}\` (id INT PRIMARY KEY, data BLOB NULL, label VARCHAR(20) NULL)`,
    `INSERT INTO \`${source}\`.\`${table}\` VALUES (1, UNHEX('${ALL_BYTES}'), 'ü'), (2, UNHEX('FF00FE27225C0A0D1A'), NULL), (3, '', 'x;y')`,
  ]);
  try {
    const dump = runClient('mariadb-dump', ['--default-character-set=utf8mb4', source]);
    // The dump carries raw bytes that are not UTF-8.
    expect(dump.includes(Buffer.from([0xff, 0x5c, 0x30, 0xfe]))).toBe(true);
    const file = join(folder, 'mariadb-dump.sql');
    writeFileSync(file, dump);

    await page.getByRole('button', { name: 'Import DB' }).click();
    await answerPath(page, file);
    const confirm = page.getByTestId('queued-dialog').filter({ hasText: 'Confirm database import' });
    await expect(confirm).toContainText('The selected SQL file will be executed against the current connection.');
    await shoot(page, 'import-confirm');
    await confirm.getByRole('button', { name: 'Import' }).click();
    expect(await closeDialog(page, 'Import complete')).toMatch(/^Executed \d+ SQL statements\.$/);

    expect(await checksums(page, testDatabase(), [table])).toStrictEqual(await checksums(page, source, [table]));
    // The table list shows the new table.
    await expect(page.getByTestId('sidebar-table').filter({ hasText: table })).toBeVisible();
  } finally {
    await runSql(page, [`DROP DATABASE IF EXISTS \`${source}\``]);
  }
});

test('a schema script with DELIMITER, routines, a trigger and a view over a function imports whole', async ({ page, backend }) => {
  const name = uniqueName('xf', 'rt');
  const script = [
    '-- shop schema',
    `CREATE TABLE \`${name}\` (id INT PRIMARY KEY, total DECIMAL(10,2), note VARCHAR(40));`,
    `/*!50610 ALTER TABLE \`${name}\` COMMENT = 'kept' */;`,
    'DELIMITER ;;',
    `CREATE FUNCTION \`${name}_net\`(gross DECIMAL(10,2)) RETURNS DECIMAL(10,2) DETERMINISTIC`,
    'BEGIN',
    '  DECLARE r DECIMAL(10,2); -- net of tax',
    '  SET r = gross / 2;',
    '  RETURN r;',
    'END ;;',
    `CREATE TRIGGER \`${name}_bi\` BEFORE INSERT ON \`${name}\` FOR EACH ROW BEGIN SET NEW.note = 'via; trigger'; END;;`,
    'DELIMITER ;',
    `CREATE VIEW \`${name}_v\` AS SELECT id, \`${name}_net\`(total) AS net FROM \`${name}\`;`,
    `INSERT INTO \`${name}\` (id, total) VALUES (1, 10.00), (2, 3.00);`,
  ].join('\n');
  const file = join(folder, 'schema.sql');
  writeFileSync(file, script);
  await openProject(page, backend.url);
  try {
    await page.getByRole('button', { name: 'Import DB' }).click();
    await answerPath(page, file);
    await page.getByTestId('queued-dialog').filter({ hasText: 'Confirm database import' }).getByRole('button', { name: 'Import' }).click();
    expect(await closeDialog(page, 'Import complete')).toBe('Executed 6 SQL statements.');
    const [rows = []] = await runSql(page, [`SELECT v.id, v.net, t.note FROM \`${name}_v\` v JOIN \`${name}\` t USING (id) ORDER BY v.id`]);
    expect(rows).toStrictEqual([
      [1, '5.00', 'via; trigger'],
      [2, '1.50', 'via; trigger'],
    ]);
    const [comment = []] = await runSql(page, [`SELECT TABLE_COMMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '${name}'`]);
    expect(comment[0]?.[0]).toBe('kept');
  } finally {
    await runSql(page, [`DROP VIEW IF EXISTS \`${name}_v\``, `DROP TABLE IF EXISTS \`${name}\``, `DROP FUNCTION IF EXISTS \`${name}_net\``]);
  }
});

test('Cancel during an import keeps the statements before it and runs none after', async ({ page, backend }) => {
  const table = uniqueName('xf', 'cancel');
  const statements = [`CREATE TABLE \`${table}\` (id INT PRIMARY KEY)`];
  for (let id = 1; id <= 300; id++) {
    // Statement 121 blocks until it is cancelled.
    if (statements.length === 120) statements.push('SELECT SLEEP(30)');
    statements.push(`INSERT INTO \`${table}\` VALUES (${id})`);
  }
  const file = join(folder, 'slow.sql');
  writeFileSync(file, statements.map((sql) => `${sql};\n`).join(''));
  await openProject(page, backend.url);
  await startGeneralLog(page);

  await page.getByRole('button', { name: 'Import DB' }).click();
  await answerPath(page, file);
  await page.getByTestId('queued-dialog').getByRole('button', { name: 'Import' }).click();
  await expect(page.getByTestId('transfer-detail')).toHaveText('Executed 120 SQL statements');
  await expect(page.getByTestId('transfer-count')).toHaveText('Import progress: 120 / 302');
  await expect.poll(() => sleeping(page)).toBe(1);
  await shoot(page, 'import-in-progress');
  await page.getByTestId('transfer-cancel').click();
  // The answer comes once the backend has stopped the import, with the exact count.
  expect(await closeDialog(page, 'Import cancelled')).toBe(
    'Database import cancelled after 120 SQL statements. Executed statements are not rolled back automatically.',
  );
  expect(await sleeping(page)).toBe(0);
  const [ids = []] = await runSql(page, [`SELECT MIN(id), MAX(id), COUNT(*) FROM \`${table}\``]);
  expect(ids[0]?.map(Number)).toStrictEqual([1, 119, 119]);
  // The server received the INSERTs before the blocking statement (several to a round trip)
  // and none after it.
  const logged = await loggedStatements(page, `INSERT INTO \`${table}\``);
  const loggedIds = logged.flatMap((sql) => [...sql.matchAll(/VALUES \((\d+)\)/g)].map((match) => Number(match[1])));
  expect(loggedIds).toStrictEqual(Array.from({ length: 119 }, (_, index) => index + 1));
});

test('a dump of another database asks first, then lands in the workspace and leaves the source alone', async ({ page, backend }) => {
  const source = uniqueName('xf', 'other');
  const table = uniqueName('xf', 'moved');
  const workspace = testDatabase();
  await openProject(page, backend.url);
  await runSql(page, [
    `CREATE DATABASE \`${source}\``,
    `CREATE TABLE \`${source}\`.\`${table}\` (id INT PRIMARY KEY, name VARCHAR(20))`,
    `INSERT INTO \`${source}\`.\`${table}\` VALUES (1, 'one'), (2, 'two')`,
  ]);
  try {
    const file = join(folder, 'other.sql');
    writeFileSync(file, runClient('mariadb-dump', ['--default-character-set=utf8mb4', '--add-drop-database', '--databases', source]));
    // Made after the dump: an import that wrote into the source would remove it.
    await runSql(page, [`INSERT INTO \`${source}\`.\`${table}\` VALUES (3, 'later')`]);
    await startGeneralLog(page);
    const since = await serverTime(page);

    await page.getByRole('button', { name: 'Import DB' }).click();
    await answerPath(page, file);
    await page.getByTestId('queued-dialog').filter({ hasText: 'Confirm database import' }).getByRole('button', { name: 'Import' }).click();
    const question = page.getByTestId('queued-dialog').filter({ hasText: 'The file switches to another database' });
    await expect(question).toContainText(`This workspace runs only in the database “${workspace}”, but the file switches to “${source}”`);
    await shoot(page, 'import-other-database');
    // Nothing of the file ran before the answer.
    expect((await receivedSince(page, since, table)).filter((sql) => !sql.includes('information_schema'))).toStrictEqual([]);
    await question.getByRole('button', { name: `Import into ${workspace}` }).click();
    await expect(page.getByTestId('queued-dialog').filter({ hasText: 'Import complete' })).toBeVisible();
    await shoot(page, 'import-skipped-summary');
    const summary = await closeDialog(page, 'Import complete');
    expect(summary).toMatch(new RegExp(`^Executed \\d+ SQL statements\\.\\nSkipped 3 statements that leave the database ${workspace}:\\nline \\d+: .*DROP DATABASE`));
    expect(summary).toContain(`USE \`${source}\``);

    const [moved = []] = await runSql(page, [`SELECT GROUP_CONCAT(id ORDER BY id) FROM \`${workspace}\`.\`${table}\``]);
    expect(moved[0]?.[0]).toBe('1,2');
    const [kept = []] = await runSql(page, [`SELECT GROUP_CONCAT(id ORDER BY id) FROM \`${source}\`.\`${table}\``]);
    expect(kept[0]?.[0]).toBe('1,2,3');
    // The server never received the statements that leave the workspace.
    const received = await receivedSince(page, since, `\`${source}\``);
    expect(received.filter((sql) => /^(\/\*!\d+ )?(USE|CREATE DATABASE|DROP DATABASE)/i.test(sql))).toStrictEqual([]);
  } finally {
    await runSql(page, [`DROP DATABASE IF EXISTS \`${source}\``, `DROP TABLE IF EXISTS \`${workspace}\`.\`${table}\``]);
  }
});

async function serverTime(page: Page): Promise<string> {
  const [rows = []] = await runSql(page, ['SELECT NOW(6)']);
  return String(rows[0]?.[0]);
}

/** Statements the server received after `since` that mention the text. */
async function receivedSince(page: Page, since: string, mention: string): Promise<string[]> {
  const [rows = []] = await runSql(page, [
    `SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log WHERE event_time > '${since}' AND command_type = 'Query' AND INSTR(CONVERT(argument USING utf8mb4), '${mention}') > 0 AND CONVERT(argument USING utf8mb4) NOT LIKE '%general_log%' ORDER BY event_time`,
  ]);
  return rows.map((row) => String(row[0]));
}

async function sleeping(page: Page, statement = 'SELECT SLEEP(30)'): Promise<number> {
  const [rows = []] = await runSql(page, [`SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO = '${statement}'`]);
  return Number(rows[0]?.[0]);
}

test('exports a filtered table, the whole table from the sidebar and selected rows as CSV and JSON', async ({ page, backend }) => {
  const table = uniqueName('xf', 'rows');
  await openProject(page, backend.url);
  await runSql(page, [
    `CREATE TABLE \`${table}\` (id INT PRIMARY KEY, name VARCHAR(20), note VARCHAR(20) NULL, data VARBINARY(4) NULL)`,
    `INSERT INTO \`${table}\` VALUES (1, 'alpha', 'x', UNHEX('00FF')), (2, 'b,c', NULL, 'A'), (3, ' lead', 'q"t', ''), (4, 'delta', 'z', NULL)`,
  ]);
  await startGeneralLog(page);
  await openTableTab(page, table);
  await page.getByTestId('where-input').fill('id > 1');
  await page.getByTestId('where-input').press('Enter');
  await expect(page.getByTestId('results-status')).toContainText(/Read 3 rows/);

  const exportAs = async (entry: string, name: string) => {
    await page.getByTestId('results-export').click();
    await page.getByRole('menuitem', { name: entry }).click();
    const path = join(folder, name);
    const offered = await answerPath(page, path);
    // The newest job is the last panel of the stack.
    await expect(page.getByTestId('export-job').last()).toContainText(/^.*Exported \d+ rows in [\d,]+ms/);
    await expect.poll(() => existsSync(path)).toBe(true);
    return { offered, bytes: readFileSync(path, 'utf8') };
  };

  const csv = await exportAs('Export as CSV', 'filtered.csv');
  expect(csv.offered).toMatch(new RegExp(`${table}_\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d-\\d{3}Z\\.csv$`));
  expect(csv.bytes).toBe('id,name,note,data\n2,"b,c",,0x41\n3," lead","q""t",0x\n4,delta,z,\n');
  const json = await exportAs('Export as JSON', 'filtered.json');
  expect(json.bytes).toBe(
    '[{"data":{"$binary":"QQ==","$encoding":"base64"},"id":2,"name":"b,c","note":null},' +
      '{"data":{"$binary":"","$encoding":"base64"},"id":3,"name":" lead","note":"q\\"t"},' +
      '{"data":null,"id":4,"name":"delta","note":"z"}]',
  );
  // The binary column makes it a server export of the filtered query without its LIMIT.
  expect(await loggedStatements(page, table)).toContain(`SELECT * FROM \`${testDatabase()}\`.\`${table}\` WHERE id > 1`);

  // Selected rows (the first and the third shown) are matched on the server by their tokens.
  const first = await cellPoint(page, 'id', 0);
  const third = await cellPoint(page, 'id', 2);
  const rowNumberX = (await page.getByTestId('grid-scroll').boundingBox())!.x + 20;
  await page.mouse.click(rowNumberX, first.y);
  await page.keyboard.down('Control');
  await page.mouse.click(rowNumberX, third.y);
  await page.keyboard.up('Control');
  const selected = await exportAs('Export selected CSV (2)', 'selected.csv');
  expect(selected.offered).toMatch(/_selected_[\dT-]+Z\.csv$/);
  expect(selected.bytes).toBe('id,name,note,data\n2,"b,c",,0x41\n4,delta,z,\n');
  await shoot(page, 'export-jobs');

  // The sidebar's table menu exports the whole table (made after the list first loaded).
  await page.getByTestId('refresh-tables').click();
  await page.getByTestId('sidebar-table').filter({ hasText: table }).first().click({ button: 'right' });
  await page.getByTestId('table-menu-export-json').click();
  const wholePath = join(folder, 'whole.json');
  await answerPath(page, wholePath);
  await expect.poll(() => existsSync(wholePath)).toBe(true);
  expect(JSON.parse(readFileSync(wholePath, 'utf8'))).toStrictEqual([
    { data: { $binary: 'AP8=', $encoding: 'base64' }, id: 1, name: 'alpha', note: 'x' },
    { data: { $binary: 'QQ==', $encoding: 'base64' }, id: 2, name: 'b,c', note: null },
    { data: { $binary: '', $encoding: 'base64' }, id: 3, name: ' lead', note: 'q"t' },
    { data: null, id: 4, name: 'delta', note: 'z' },
  ]);
});

test('a read-only connection offers no import, and still exports', async ({ page, backend }) => {
  const table = uniqueName('xf', 'ro');
  await openReadOnlyProject(page, backend.url);
  await runSql(page, [`CREATE TABLE \`${table}\` (id INT PRIMARY KEY)`, `INSERT INTO \`${table}\` VALUES (7)`]);
  const importButton = page.getByRole('button', { name: 'Import DB' });
  await expect(importButton).toBeDisabled();
  await importButton.hover({ force: true });
  await expect(page.getByText('Import is disabled because this connection is read-only')).toBeVisible();

  await page.getByRole('button', { name: 'Export DB' }).click();
  await page.getByTestId('table-select-clear').click();
  await page.getByTestId('table-select-search').fill(table);
  await page.getByTestId('table-select-dialog').getByRole('checkbox', { name: table, exact: true }).check();
  await page.getByTestId('table-select-confirm').click();
  const file = join(folder, 'ro.sql');
  await answerPath(page, file);
  expect(await closeDialog(page, 'Export complete')).toBe(`Database "${testDatabase()}" exported as SQL (1 tables).`);
  expect(readFileSync(file, 'utf8')).toContain(`INSERT INTO \`${table}\` (\`id\`) VALUES (7);`);
});

test('a result export waiting on the server can be cancelled from its panel, leaving no file', async ({ page, backend }) => {
  const table = uniqueName('xf', 'held');
  await openProject(page, backend.url);
  await runSql(page, [`CREATE TABLE \`${table}\` (id INT PRIMARY KEY, data VARBINARY(4))`, `INSERT INTO \`${table}\` VALUES (1, 'a')`]);
  await openTableTab(page, table);
  await expect(page.getByTestId('results-status')).toContainText(/Read 1 rows/);
  const holder = holdTableLock(`${testDatabase()}.${table}`);
  try {
    await expect.poll(() => sleeping(page, 'SELECT SLEEP(120)')).toBe(1);
    await page.getByTestId('results-export').click();
    await page.getByRole('menuitem', { name: 'Export as CSV' }).click();
    const file = join(folder, 'held.csv');
    await answerPath(page, file);
    const job = page.getByTestId('export-job');
    // The export waits on the server for its rows.
    await expect(job.getByTestId('export-job-detail')).toHaveText('Preparing export...');
    await expect(page.getByTestId('results-export')).toHaveText('Exporting...');
    await expect(page.getByTestId('results-export')).toBeDisabled();
    await job.getByRole('button', { name: 'Cancel' }).click();
    await expect(job).toHaveAttribute('data-phase', 'cancelled');
    await expect(job.getByTestId('export-job-detail')).toHaveText('Export cancelled (0 rows processed)');
    await expect(page.getByTestId('results-export')).toHaveText('Export');
    expect(readdirSync(folder)).toStrictEqual([]);
    await job.getByRole('button', { name: 'Close' }).click();
    await expect(job).toHaveCount(0);
  } finally {
    holder.kill();
  }
});
