// The connections pane and the connection dialog against the real backend, the
// throw-away MariaDB and sshd of tools/test-servers.sh.

import { mkdirSync } from 'node:fs';
import type { Locator, Page } from '@playwright/test';
import { expect, server, test } from './backend.ts';

// The backend checks tunnel host keys against this file; the backend fixture passes
// this process's environment on.
process.env.PELLORY_SSH_KNOWN_HOSTS = process.env.PELLORY_TEST_SSH_KNOWN_HOSTS ?? '';

const SHOTS = '/tmp/shots-c';

const mysql = () => ({
  host: server('PELLORY_TEST_MYSQL_HOST'),
  port: server('PELLORY_TEST_MYSQL_PORT'),
  user: server('PELLORY_TEST_MYSQL_USER'),
  password: server('PELLORY_TEST_MYSQL_PASSWORD'),
  database: server('PELLORY_TEST_MYSQL_DATABASE'),
});

async function openPane(page: Page, url: string): Promise<Locator> {
  await page.goto(url);
  const pane = page.getByTestId('connections-pane');
  await expect(pane).toBeVisible({ timeout: 15_000 });
  return pane;
}

const connectionRow = (page: Page, name: string) =>
  page.getByTestId('connection-row').filter({ has: page.getByTestId('connection-name').getByText(name, { exact: true }) });

const databaseRow = (page: Page, connectionName: string, database: string) =>
  page
    .getByTestId('connection-node')
    .filter({ has: connectionRow(page, connectionName) })
    .getByTestId('database-row')
    .filter({ hasText: new RegExp(`^${database}$`) });

async function fillField(dialog: Locator, field: string, value: string) {
  await dialog.getByTestId(`connection-field-${field}`).fill(value);
}

/** Fills the dialog's text fields; fields not named keep what they hold. */
async function fillDialog(dialog: Locator, fields: Record<string, string>) {
  for (const [field, value] of Object.entries(fields)) await fillField(dialog, field, value);
}

async function screenshot(page: Page, name: string, target?: Locator) {
  mkdirSync(SHOTS, { recursive: true });
  for (const scheme of ['light', 'dark'] as const) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.evaluate((dark) => document.documentElement.classList.toggle('dark', dark), scheme === 'dark');
    await page.waitForTimeout(150);
    if (target) await target.screenshot({ path: `${SHOTS}/${name}-${scheme}.png` });
    else await page.screenshot({ path: `${SHOTS}/${name}-${scheme}.png` });
  }
  await page.emulateMedia({ colorScheme: 'light' });
  await page.evaluate(() => document.documentElement.classList.remove('dark'));
}

test.describe('connections', () => {
  test('create, test, save, list databases, filter and open a database', async ({ page, backend }) => {
    const db = mysql();
    const pageErrors: string[] = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
    await page.setViewportSize({ width: 1400, height: 860 });

    const pane = await openPane(page, backend.url);
    await expect(pane.getByTestId('connections-empty')).toHaveText('No connections yet. New connection to add one.');

    await pane.getByTestId('connections-new').click();
    const dialog = page.getByTestId('connection-dialog');
    await expect(dialog.getByRole('heading', { name: 'New connection' })).toBeVisible();
    await expect(dialog.getByTestId('connection-field-name')).toHaveValue('New connection');
    await expect(dialog.getByTestId('connection-field-host')).toHaveValue('127.0.0.1');
    await expect(dialog.getByTestId('connection-field-port')).toHaveValue('3306');
    await expect(dialog.getByTestId('connection-field-user')).toHaveValue('root');
    await expect(dialog.getByTestId('connection-delete')).toHaveCount(0);

    // Missing host: checked before anything is sent.
    await fillDialog(dialog, { host: '  ' });
    await dialog.getByTestId('connection-test').click();
    await expect(dialog.getByTestId('connection-test-message')).toHaveText(
      'Host, port, and user are required to test the connection.',
    );

    // A wrong password: the server's own refusal is shown, styled as an error.
    await fillDialog(dialog, { name: 'Local MariaDB', host: db.host, port: db.port, user: db.user, password: 'wrong' });
    await expect(dialog.getByTestId('connection-test-message')).toHaveCount(0);
    await dialog.getByTestId('connection-test').click();
    const message = dialog.getByTestId('connection-test-message');
    await expect(message).toHaveAttribute('data-kind', 'error');
    await expect(message).toContainText('Access denied');

    await fillField(dialog, 'password', db.password);
    await expect(message).toHaveCount(0);
    await dialog.getByTestId('connection-test').click();
    await expect(message).toHaveAttribute('data-kind', 'success');
    await expect(message).toHaveText(/^Connection successful\. Found \d+ databases\.$/);
    const found = Number(/Found (\d+)/.exec((await message.textContent()) ?? '')?.[1]);
    await screenshot(page, 'dialog-new-tested', dialog);

    await dialog.getByTestId('connection-save').click();
    await expect(dialog).toHaveCount(0);
    const row = connectionRow(page, 'Local MariaDB');
    await expect(row).toContainText(`${db.user}@${db.host}:${db.port}`);
    await expect(pane.getByTestId('connections-count')).toHaveText('1');
    await expect(row.getByTestId('connection-db-count')).toHaveCount(0);

    // Saved in the store: a fresh page shows it again.
    await page.reload();
    await expect(connectionRow(page, 'Local MariaDB')).toBeVisible({ timeout: 15_000 });

    // Expanding lists the server's databases, sorted, with their number as a badge.
    await connectionRow(page, 'Local MariaDB').click();
    await expect(databaseRow(page, 'Local MariaDB', db.database)).toBeVisible();
    const names = await page.getByTestId('database-row').allTextContents();
    // Other tests create and drop databases on the same server meanwhile, so the list is
    // checked against its own badge rather than the number the test reported earlier.
    expect(found).toBeGreaterThan(0);
    expect(names).toEqual(expect.arrayContaining(['information_schema', 'mysql', db.database]));
    expect(names).toEqual([...names].sort((a, b) => a.localeCompare(b, undefined, { sensitivity: 'base' })));
    await expect(row.getByTestId('connection-db-count')).toHaveText(String(names.length));

    // The filter narrows to matching databases and marks the match.
    const search = pane.getByTestId('connections-search');
    await search.fill('local  PELLORY_T');
    await expect(page.getByTestId('database-row')).toHaveText([db.database]);
    await expect(page.getByTestId('database-row').locator('mark')).toHaveText(['pellory_t']);
    await expect(row.locator('mark')).toHaveText(['Local']);
    await screenshot(page, 'pane-filtered', pane);
    await search.fill('no-such-thing');
    await expect(pane.getByTestId('connections-empty')).toHaveText('No matching connections or databases');
    await expect(pane.getByTestId('connections-count')).toHaveText('0');
    await pane.getByTestId('connections-search-clear').click();
    await expect(search).toHaveValue('');
    await expect(page.getByTestId('database-row')).toHaveCount(names.length);

    // A click on a database opens it as a project; its row becomes the active one.
    await expect(pane.getByTestId('connections-locate')).toBeDisabled();
    const target = databaseRow(page, 'Local MariaDB', db.database);
    await target.click();
    await expect(target).toHaveClass(/\bactive\b/, { timeout: 15_000 });
    await expect(page.getByTestId('project-tab')).toHaveText([`Local MariaDB/${db.database}`]);
    await expect(row).toHaveClass(/\bactive\b/);
    await expect(page.getByTestId('connection-node').first()).toHaveClass(/has-open-projects/);
    await expect(pane.getByTestId('connections-locate')).toBeEnabled();
    await screenshot(page, 'pane-open-project', pane);
    await screenshot(page, 'window-open-project');

    // Locate folds the tree back open at the active database, with the filter cleared.
    await row.click();
    await expect(page.getByTestId('database-row')).toHaveCount(0);
    await search.fill('zzz');
    await pane.getByTestId('connections-locate').click();
    await expect(search).toHaveValue('');
    await expect(target).toHaveClass(/locate-highlight/);

    // "Close connection" closes its projects, folds it and forgets its list.
    await row.click({ button: 'right' });
    await page.getByTestId('connection-menu-close').click();
    await expect(page.getByTestId('database-row')).toHaveCount(0);
    await expect(page.getByTestId('project-tab')).toHaveCount(0);
    await expect(row).not.toHaveClass(/\bactive\b/);
    await expect(row.getByTestId('connection-db-count')).toHaveCount(0);
    await expect(pane.getByTestId('connections-locate')).toBeDisabled();

    expect(pageErrors).toEqual([]);
  });

  test('a tunnelled connection: checks, tests with password and key, lists databases through sshd', async ({
    page,
    backend,
  }) => {
    const db = mysql();
    const pane = await openPane(page, backend.url);
    await pane.getByTestId('connections-new').click();
    const dialog = page.getByTestId('connection-dialog');
    await fillDialog(dialog, { name: 'Through bastion', host: db.host, port: db.port, user: db.user, password: db.password });
    await expect(dialog.getByTestId('connection-ssh-section')).toHaveCount(0);
    await dialog.getByTestId('connection-field-useSsh').check();
    await expect(dialog.getByTestId('connection-ssh-section')).toBeVisible();
    await expect(dialog.getByTestId('connection-field-sshPort')).toHaveValue('22');

    const message = dialog.getByTestId('connection-test-message');
    await dialog.getByTestId('connection-test').click();
    await expect(message).toHaveText('SSH host, port, and user are required when SSH tunnel is enabled.');

    // Emptying the SSH port puts the default back.
    await dialog.getByTestId('connection-field-sshPort').fill('');
    await expect(dialog.getByTestId('connection-field-sshPort')).toHaveValue('22');

    await fillDialog(dialog, {
      sshHost: server('PELLORY_TEST_SSH_HOST'),
      sshPort: server('PELLORY_TEST_SSH_PORT'),
      sshUser: server('PELLORY_TEST_SSH_USER'),
    });
    await dialog.getByTestId('connection-test').click();
    await expect(message).toHaveText('Provide an SSH password or private key path.');

    await fillField(dialog, 'sshPassword', 'not-the-password');
    await dialog.getByTestId('connection-test').click();
    await expect(message).toHaveAttribute('data-kind', 'error');
    await expect(message).not.toHaveText('Connection test failed.');

    await fillField(dialog, 'sshPassword', server('PELLORY_TEST_SSH_PASSWORD'));
    await dialog.getByTestId('connection-test').click();
    await expect(message).toHaveAttribute('data-kind', 'success', { timeout: 20_000 });
    await expect(message).toHaveText(/^Connection successful\. Found \d+ databases\.$/);

    // Key log-in instead of the password.
    await fillDialog(dialog, { sshPassword: '', sshKeyPath: server('PELLORY_TEST_SSH_KEY_ED25519') });
    await dialog.getByTestId('connection-test').click();
    await expect(message).toHaveAttribute('data-kind', 'success', { timeout: 20_000 });
    await dialog.getByTestId('connection-field-isReadOnly').check();
    await screenshot(page, 'dialog-ssh', dialog);

    await dialog.getByTestId('connection-save').click();
    await expect(dialog).toHaveCount(0);
    const row = connectionRow(page, 'Through bastion');
    await expect(row.getByTestId('connection-ssh-badge')).toBeVisible();
    await expect(row.getByTestId('connection-readonly-badge')).toBeVisible();

    await row.hover();
    await row.getByTestId('connection-refresh').click();
    await expect(databaseRow(page, 'Through bastion', db.database)).toBeVisible({ timeout: 20_000 });
    await expect(row.getByTestId('connection-refresh')).toBeEnabled();
    await page.mouse.move(600, 400);
    await screenshot(page, 'pane-ssh', page.getByTestId('connections-pane'));
  });

  test('a database list that cannot load shows the empty row and a toast naming the connection', async ({ page, backend }) => {
    const db = mysql();
    const pane = await openPane(page, backend.url);
    await pane.getByTestId('connections-new').click();
    const dialog = page.getByTestId('connection-dialog');
    await fillDialog(dialog, { name: 'Broken', host: db.host, port: db.port, user: db.user, password: 'wrong' });
    await dialog.getByTestId('connection-save').click();
    await expect(dialog).toHaveCount(0);

    await connectionRow(page, 'Broken').click();
    await expect(pane.getByTestId('databases-empty')).toHaveText(
      'No databases. Refresh the list or check the connection.',
    );
    await expect(page.getByText(/^Cannot connect to Broken/)).toContainText('Access denied');
  });

  test('edit renames and re-sorts, closes the open projects of the connection; delete asks first', async ({
    page,
    backend,
  }) => {
    const db = mysql();
    const pane = await openPane(page, backend.url);
    for (const name of ['Beta', 'Gamma']) {
      await pane.getByTestId('connections-new').click();
      const dialog = page.getByTestId('connection-dialog');
      await fillDialog(dialog, { name, host: db.host, port: db.port, user: db.user, password: db.password });
      await dialog.getByTestId('connection-save').click();
      await expect(dialog).toHaveCount(0);
    }
    await expect(page.getByTestId('connection-name')).toHaveText(['Beta', 'Gamma']);

    // Open a database of Gamma, then edit Gamma.
    await connectionRow(page, 'Gamma').click();
    const opened = databaseRow(page, 'Gamma', db.database);
    await opened.click();
    await expect(opened).toHaveClass(/\bactive\b/, { timeout: 15_000 });

    const gamma = connectionRow(page, 'Gamma');
    await gamma.hover();
    await gamma.getByTestId('connection-edit').click();
    const dialog = page.getByTestId('connection-dialog');
    await expect(dialog.getByRole('heading', { name: 'Edit connection' })).toBeVisible();
    await expect(dialog.getByTestId('connection-field-name')).toHaveValue('Gamma');
    await expect(dialog.getByTestId('connection-field-color')).toHaveValue('#5ea9c6');
    await fillField(dialog, 'name', 'alpha');
    await dialog.getByTestId('connection-save').click();
    await expect(dialog).toHaveCount(0);
    // Sorted without regard to case; its project was closed so the session takes the new settings.
    await expect(page.getByTestId('connection-name')).toHaveText(['alpha', 'Beta']);
    await expect(page.locator('.conn-db-row.active')).toHaveCount(0);
    await expect(page.getByTestId('project-tab')).toHaveCount(0);
    await expect(pane.getByTestId('connections-locate')).toBeDisabled();

    // A click beside the dialog closes it without saving.
    await connectionRow(page, 'Beta').hover();
    await connectionRow(page, 'Beta').getByTestId('connection-edit').click();
    await fillField(dialog, 'name', 'Beta changed');
    await page.getByTestId('connection-dialog-backdrop').click({ position: { x: 5, y: 5 } });
    await expect(dialog).toHaveCount(0);
    await expect(page.getByTestId('connection-name')).toHaveText(['alpha', 'Beta']);

    // Delete asks first; answered Cancel, the connection stays, in the store too.
    const storedNames = () =>
      page.evaluate(async () => (await window.__pellory.StorageService.LoadConnections()).map((c) => c.name).sort((a, b) => a.localeCompare(b)));
    await connectionRow(page, 'Beta').click();
    await databaseRow(page, 'Beta', db.database).click();
    await expect(page.getByTestId('project-tab')).toHaveText([`Beta/${db.database}`], { timeout: 15_000 });
    await connectionRow(page, 'Beta').hover();
    await connectionRow(page, 'Beta').getByTestId('connection-edit').click();
    await dialog.getByTestId('connection-delete').click();
    const question = page.getByTestId('queued-dialog');
    await expect(question).toContainText('Delete the saved connection "Beta"?');
    await screenshot(page, 'delete-connection-question', question);
    await question.getByRole('button', { name: 'Cancel' }).click();
    await expect(question).toHaveCount(0);
    await expect(dialog).toBeVisible();
    expect(await storedNames()).toEqual(['alpha', 'Beta']);

    // Confirmed, it goes. Deleting leaves its open project alone.
    await dialog.getByTestId('connection-delete').click();
    await question.getByRole('button', { name: 'Delete' }).click();
    await expect(dialog).toHaveCount(0);
    await expect(page.getByTestId('queued-dialog')).toHaveCount(0);
    await expect.poll(storedNames).toEqual(['alpha']);
    await expect(page.getByTestId('connection-name')).toHaveText(['alpha']);
    await expect(page.getByTestId('project-tab')).toHaveText([`Beta/${db.database}`]);

    await page.reload();
    await expect(page.getByTestId('connection-name')).toHaveText(['alpha'], { timeout: 15_000 });
  });
});
