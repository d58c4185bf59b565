// The connection dialog's TLS section against the MariaDB of tools/test-servers.sh that requires
// TLS: mode, CA file through the file picker, the test message, the saved record, and the
// workspace header's lock beside what the server reports for the app's own session.

import { mkdirSync } from 'node:fs';
import type { Locator, Page } from '@playwright/test';
import { expect, server, test } from './backend.ts';

const SHOTS = '/tmp/shots-tls';

async function screenshot(page: Page, name: string, target: Locator) {
  mkdirSync(SHOTS, { recursive: true });
  for (const dark of [false, true]) {
    await page.emulateMedia({ colorScheme: dark ? 'dark' : 'light' });
    await page.evaluate((on) => document.documentElement.classList.toggle('dark', on), dark);
    await target.screenshot({ path: `${SHOTS}/${name}-${dark ? 'dark' : 'light'}.png` });
  }
  await page.emulateMedia({ colorScheme: 'light' });
  await page.evaluate(() => document.documentElement.classList.remove('dark'));
}

test('a connection that verifies the server identity with a CA file, tested, saved and opened', async ({ page, backend }) => {
  const tls = {
    host: server('PELLORY_TEST_TLS_MYSQL_HOST'),
    otherName: server('PELLORY_TEST_TLS_MYSQL_OTHER_NAME_HOST'),
    port: server('PELLORY_TEST_TLS_MYSQL_PORT'),
    user: server('PELLORY_TEST_TLS_MYSQL_USER'),
    password: server('PELLORY_TEST_TLS_MYSQL_PASSWORD'),
    ca: server('PELLORY_TEST_TLS_CA'),
    otherCa: server('PELLORY_TEST_TLS_OTHER_CA'),
  };
  const pageErrors: string[] = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.goto(backend.url);
  const pane = page.getByTestId('connections-pane');
  await expect(pane).toBeVisible({ timeout: 15_000 });

  await pane.getByTestId('connections-new').click();
  const dialog = page.getByTestId('connection-dialog');
  const mode = dialog.getByTestId('connection-field-tlsMode');
  await expect(mode).toHaveValue('preferred');
  await expect(dialog.getByTestId('connection-field-tlsCaFile')).toHaveCount(0);
  for (const [field, value] of Object.entries({ name: 'Secure', host: tls.host, port: tls.port, user: tls.user, password: tls.password })) {
    await dialog.getByTestId(`connection-field-${field}`).fill(value);
  }

  const message = dialog.getByTestId('connection-test-message');
  const test = async () => {
    await dialog.getByTestId('connection-test').click();
    await expect(message).toBeVisible();
    await expect(dialog.getByTestId('connection-test')).toBeEnabled();
  };
  // Disabled: the server requires secure transport and refuses the log-in.
  await mode.selectOption({ label: 'Disabled' });
  await expect(dialog.getByTestId('connection-field-tlsCertFile')).toHaveCount(0);
  await test();
  await expect(message).toHaveAttribute('data-kind', 'error');
  await expect(message).toContainText('Access denied');

  await mode.selectOption({ label: 'Verify identity' });
  await expect(dialog.getByTestId('connection-tls-hint')).toHaveText(
    'As Verify CA, and the certificate must be issued for the host name above.',
  );
  // The CA file comes through the file picker (a path prompt in the browser).
  await dialog.getByTestId('connection-browse-tlsCaFile').click();
  await page.getByTestId('path-dialog-input').fill(tls.otherCa);
  await page.getByTestId('path-dialog-ok').click();
  await expect(dialog.getByTestId('connection-field-tlsCaFile')).toHaveValue(tls.otherCa);
  await test();
  await expect(message).toHaveAttribute('data-kind', 'error');
  await expect(message).toContainText('TLS certificate verification failed');

  await dialog.getByTestId('connection-field-tlsCaFile').fill(tls.ca);
  await dialog.getByTestId('connection-field-host').fill(tls.otherName);
  await test();
  await expect(message).toHaveText(
    `TLS identity check failed: the certificate of ${tls.otherName}:${tls.port} is not issued for '${tls.otherName}' (TLS mode Verify identity)`,
  );

  await dialog.getByTestId('connection-field-host').fill(tls.host);
  await test();
  await expect(message).toHaveAttribute('data-kind', 'success');
  await expect(message).toHaveText(/^Connection successful \(TLS 1\.3\)\. Found \d+ databases\.$/);
  // MySQL 8's key retrieval stays off unless asked for.
  await expect(dialog.getByTestId('connection-field-allowPublicKeyRetrieval')).not.toBeChecked();
  await screenshot(page, 'dialog-tls', dialog);
  await dialog.getByTestId('connection-save').click();
  await expect(dialog).toHaveCount(0);

  const saved = await page.evaluate(() => window.__pellory.StorageService.LoadConnections());
  expect(saved).toHaveLength(1);
  expect(saved[0]).toMatchObject({ name: 'Secure', tlsMode: 'verifyIdentity', tlsCaFile: tls.ca });
  expect(saved[0]?.tlsCertFile ?? '').toBe('');
  expect(saved[0]?.allowPublicKeyRetrieval ?? false).toBe(false);

  // Opening a database: the header's lock names what the server reports for the session.
  const row = page.getByTestId('connection-row').filter({ hasText: 'Secure' });
  await row.click();
  await page.getByTestId('database-row').filter({ hasText: /^mysql$/ }).click();
  const lock = page.getByTestId('workspace-tls');
  await expect(lock).toHaveAttribute('data-encrypted', 'true', { timeout: 15_000 });
  const projectId = `${saved[0]?.id}_mysql`;
  const status = await page.evaluate(
    (id) => window.__pellory.DBService.ExecuteQuery(id, "SHOW STATUS LIKE 'Ssl_cipher'"),
    projectId,
  );
  const cipher = String(status.rows?.[0]?.[1] ?? '');
  expect(cipher).not.toBe('');
  await lock.hover();
  await expect(page.getByRole('tooltip')).toHaveText(`Encrypted: TLS 1.3, ${cipher}`);
  await screenshot(page, 'header-lock', page.getByTestId('workspace-toolbar'));
  expect(pageErrors).toEqual([]);
});
