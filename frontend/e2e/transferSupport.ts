// Shared steps of the transfer browser tests: the in-page path dialog, the mariadb command-line
// clients against the throw-away server, and table checksums.

import type { Page } from '@playwright/test';
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { expect, server } from './backend.ts';
import { openDatabase, runSql, testConnection, testDatabase } from './workspaceSupport.ts';

/** Answers the next path prompt with `path`; gives the path the app offered. */
export async function answerPath(page: Page, path: string): Promise<string> {
  const input = page.getByTestId('path-dialog-input');
  await expect(input).toBeVisible();
  const offered = await input.inputValue();
  await input.fill(path);
  await page.getByTestId('path-dialog-ok').click();
  return offered;
}

function clientArgs(): string[] {
  return [
    '--host', server('PELLORY_TEST_MYSQL_HOST'),
    '--port', server('PELLORY_TEST_MYSQL_PORT'),
    '--user', server('PELLORY_TEST_MYSQL_USER'),
    `--password=${server('PELLORY_TEST_MYSQL_PASSWORD')}`,
  ];
}

/** Runs a mariadb client program; fails the test on a non-zero exit. */
export function runClient(program: 'mariadb' | 'mariadb-dump', args: string[], input?: Buffer): Buffer {
  const outcome = spawnSync(program, [...clientArgs(), ...args], { input, maxBuffer: 512 * 1024 * 1024 });
  if (outcome.status !== 0) throw new Error(`${program} failed (${outcome.status}): ${outcome.stderr.toString()}`);
  return outcome.stdout;
}

/** CHECKSUM TABLE of each table, as "table=checksum". */
export async function checksums(page: Page, database: string, tables: string[]): Promise<string[]> {
  const quoted = tables.map((table) => `\`${database}\`.\`${table}\``).join(', ');
  const [rows = []] = await runSql(page, [`CHECKSUM TABLE ${quoted}`]);
  return rows.map((row) => `${String(row[0]).split('.').pop()}=${String(row[1])}`);
}

export async function rowCount(page: Page, from: string): Promise<number> {
  const [rows = []] = await runSql(page, [`SELECT COUNT(*) FROM ${from}`]);
  return Number(rows[0]?.[0]);
}

export async function closeDialog(page: Page, title: string): Promise<string> {
  const dialog = page.getByTestId('queued-dialog').filter({ hasText: title });
  await expect(dialog).toBeVisible();
  const message = (await dialog.locator('.queued-dialog-message').textContent()) ?? '';
  await dialog.locator('.modal-actions button.primary').click();
  return message;
}

/** A client session that write-locks the table for two minutes, or until killed. */
export function holdTableLock(table: string): ChildProcess {
  const quoted = table.split('.').map((part) => `\`${part}\``).join('.');
  return spawn('mariadb', [...clientArgs(), '-e', `LOCK TABLES ${quoted} WRITE; SELECT SLEEP(120);`], { stdio: 'ignore' });
}

/** Opens the test database through a saved read-only connection. */
export async function openReadOnlyProject(page: Page, url: string): Promise<void> {
  await openDatabase(page, url, testConnection('Read-only DB', '1700000000888', { dbname: testDatabase(), isReadOnly: true }));
}
