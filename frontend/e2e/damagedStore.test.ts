// A pellory.db that cannot be opened: the page says why and where, and on request the file is
// moved aside (kept byte for byte) for an empty store that then keeps what is saved.

import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from '@playwright/test';
import { expect, requireEnv, startBackend } from './backend.ts';
import { openApp } from './pageApi.ts';
import { shootLightAndDark, testConnection } from './workspaceSupport.ts';

const SHOTS = '/tmp/shots-store';

test('a damaged store is shown with its cause and path, and moved aside on request', async ({ page }) => {
  const dataDir = mkdtempSync(join(tmpdir(), 'pellory-e2e-'));
  const store = join(dataDir, 'pellory.db');
  const damaged = 'not a database at all\n'.repeat(200);
  writeFileSync(store, damaged, { mode: 0o600 });
  let backend = await startBackend(requireEnv('PELLORY_TEST_HOST_BIN'), { dataDir });
  try {
    await openApp(page, backend.url);
    const question = page.getByTestId('queued-dialog');
    await expect(question).toContainText('The local store cannot be opened');
    await expect(question).toContainText(`Pellory could not open ${store}:\nfile is not a database`, { useInnerText: true });
    await shootLightAndDark(page, SHOTS, 'damaged-store-question');

    // Not now leaves the file alone; the next start asks again.
    await question.getByRole('button', { name: 'Not now' }).click();
    await expect(question).toHaveCount(0);
    expect(readFileSync(store, 'utf8')).toBe(damaged);
    await page.reload();
    await expect(question).toContainText('The local store cannot be opened');

    await question.getByRole('button', { name: 'Move aside and start empty' }).click();
    await expect(question).toContainText('The damaged file was kept as');
    const moved = readdirSync(dataDir).filter((name) => name.startsWith('pellory.db.damaged-'));
    expect(moved).toHaveLength(1);
    await expect(question).toContainText(`${join(dataDir, moved[0] ?? '')}.`);
    expect(readFileSync(join(dataDir, moved[0] ?? ''), 'utf8')).toBe(damaged);
    expect(readFileSync(store).subarray(0, 16).toString('latin1')).toBe('SQLite format 3\0');
    await question.getByRole('button', { name: 'Confirm' }).click();
    await expect(question).toHaveCount(0);

    // The new store keeps what is saved, across a restart, and nothing is asked then.
    await page.evaluate(
      (connections) => window.__pellory.StorageService.SaveConnections(connections),
      [testConnection('Kept after repair', 'kept-after-repair')],
    );
    await backend.stop();
    backend = await startBackend(requireEnv('PELLORY_TEST_HOST_BIN'), { dataDir });
    await page.evaluate(() => sessionStorage.clear());
    await openApp(page, backend.url);
    await expect(page.getByTestId('connection-name')).toHaveText(['Kept after repair']);
    await expect(question).toHaveCount(0);
  } finally {
    await backend.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
});
