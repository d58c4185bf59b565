// Import of a 200,000-row dump (one INSERT per row in one transaction, written by mariadb-dump) through the UI —
// file read, client split, batches of 50 with progress — beside one ImportDatabaseSQL call with
// the whole file from the same page. The difference is the UI's share.

import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test } from '../e2e/backend.ts';
import { openProject, projectId } from '../e2e/tableTabSupport.ts';
import { answerPath, closeDialog, runClient } from '../e2e/transferSupport.ts';
import { runSql, testDatabase as database, uniqueName } from '../e2e/workspaceSupport.ts';
import { printFigures } from './figure.ts';

const ROWS = 200_000;
const RUNS = 1;

test('import timings', async ({ page, backend }) => {
  test.setTimeout(1_200_000);
  const folder = mkdtempSync(join(tmpdir(), 'pellory-bench-'));
  const source = uniqueName('xf', 'benchsrc');
  const table = uniqueName('xf', 'bench');
  await openProject(page, backend.url);
  await runSql(page, [
    `CREATE DATABASE \`${source}\``,
    `CREATE TABLE \`${source}\`.\`${table}\` (id INT PRIMARY KEY, label VARCHAR(60), amount DECIMAL(12,2), data VARBINARY(8))`,
    `INSERT INTO \`${source}\`.\`${table}\` SELECT seq, CONCAT('row ', seq), seq / 7, UNHEX(LPAD(HEX(seq), 8, 'F')) FROM seq_1_to_${ROWS}`,
  ]);
  const file = join(folder, 'dump.sql');
  try {
    writeFileSync(file, runClient('mariadb-dump', ['--skip-extended-insert', '--no-autocommit', '--default-character-set=utf8mb4', source]));
    const ui: number[] = [];
    const direct: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      await page.getByRole('button', { name: 'Import DB' }).click();
      await answerPath(page, file);
      const started = Date.now();
      await page.getByTestId('queued-dialog').getByRole('button', { name: 'Import' }).click();
      await expect(page.getByTestId('queued-dialog').filter({ hasText: 'Import complete' })).toBeVisible({ timeout: 600_000 });
      ui.push(Date.now() - started);
      await closeDialog(page, 'Import complete');

      direct.push(
        await page.evaluate(
          async ({ id, path }) => {
            const start = performance.now();
            const text = await window.__pellory.DBService.ReadFile(path);
            await window.__pellory.DBService.ImportDatabaseSQL(id, text);
            return performance.now() - start;
          },
          { id: projectId(), path: file },
        ),
      );
      const [count = []] = await runSql(page, [`SELECT COUNT(*) FROM \`${database()}\`.\`${table}\``]);
      expect(Number(count[0]?.[0])).toBe(ROWS);
    }
    const best = (values: number[]) => Math.min(...values);
    printFigures(
      `import of ${ROWS.toLocaleString('en')} rows, best of ${RUNS}`,
      `through the UI (batches of 50): ${best(ui)} ms; runs: ${ui.join(', ')}`,
      `ImportDatabaseSQL, one call: ${best(direct).toFixed(0)} ms; runs: ${direct.map((ms) => ms.toFixed(0)).join(', ')}`,
      `UI share: ${(best(ui) - best(direct)).toFixed(0)} ms (${(((best(ui) - best(direct)) / best(direct)) * 100).toFixed(1)} %)`,
    );
  } finally {
    await runSql(page, [`DROP DATABASE IF EXISTS \`${source}\``, `DROP TABLE IF EXISTS \`${database()}\`.\`${table}\``]);
    rmSync(folder, { recursive: true, force: true });
  }
});
