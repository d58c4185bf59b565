// The results grid in Chromium against the real backend and MariaDB:
// - SELECT of 10,000 rows × 12 columns in a console: from the ExecuteQuery answer resolving in the
//   page to the first painted frame of the grid holding the rows (p50/p95);
// - the page's JS heap after a forced GC with an empty console and with that result open;
// - Copy as INSERT of all 10,000 rows of a table view: from the menu click until the clipboard
//   holds the statements.
// Prints figures only; nothing here asserts on speed.

import type { CDPSession, Page } from '@playwright/test';
import { test } from '../e2e/backend.ts';
import { openProject, openTableTab, projectId } from '../e2e/tableTabSupport.ts';
import { runSql, testDatabase as database, uniqueName } from '../e2e/workspaceSupport.ts';
import { COLUMNS } from './grid/columns.ts';
import { printFigures } from './figure.ts';

const RUNS = 10;
const ROWS = 10_000;

const WIDE_SELECT = `SELECT ${COLUMNS.join(', ')} FROM seq_1_to_${ROWS}`;
const QUERY = `${WIDE_SELECT} LIMIT ${ROWS}`;
const READ_ALL = new RegExp(`^Read ${ROWS} rows`);

const percentile = (values: number[], p: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))]!;
};
const fmt = (ms: number) => `${ms.toFixed(1)} ms`;
const spread = (values: number[]) => `p50 ${fmt(percentile(values, 50))}, p95 ${fmt(percentile(values, 95))}, min ${fmt(Math.min(...values))}, max ${fmt(Math.max(...values))}`;
const mib = (bytes: number) => `${(bytes / 1024 / 1024).toFixed(1)} MiB`;

interface HeapFigure {
  used: number;
  /** performance.memory's figure, coarser than the debugger's. */
  pageFigure: number;
}

async function heapAfterGc(page: Page, cdp: CDPSession): Promise<HeapFigure> {
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  const pageFigure = await page.evaluate(() => (performance as unknown as { memory?: { usedJSHeapSize: number } }).memory?.usedJSHeapSize ?? NaN);
  return { used: usedSize, pageFigure };
}

interface RunTiming {
  /** The answer's message arriving to the promise resolving (parse and rebuild). */
  decode: number;
  /** Bridge calls answered between the answer and the grid showing (count, and time to the last of them). */
  followUps: number;
  followUpMs: number;
  /** The promise resolving to the grid and status line committed to the DOM. */
  commit: number;
  /** The promise resolving to the first frame painted after that commit. */
  painted: number;
}

/**
 * Watches the page's bridge for the next ExecuteQuery of `marker` and resolves with the times from
 * its answer to the first painted frame of a grid holding the rows.
 */
function armRunTiming(page: Page, marker: string, expected: string): Promise<RunTiming> {
  return page.evaluate(
    ({ marker, expected }) =>
      new Promise<RunTiming>((resolve, reject) => {
        type Call = (method: number, args: readonly unknown[], decode?: (value: unknown) => unknown) => Promise<unknown>;
        const bridge = window.__pellory.bridge as unknown as { call: Call; receive: (data: string) => void };
        const ownCall = Object.prototype.hasOwnProperty.call(bridge, 'call');
        const ownReceive = Object.prototype.hasOwnProperty.call(bridge, 'receive');
        const originalCall = bridge.call;
        const originalReceive = bridge.receive;
        let arrived = 0;
        let asked = false;
        let resolved = 0;
        let decodeMs = 0;
        const followUpAnswers: number[] = [];
        const restore = () => {
          if (ownCall) bridge.call = originalCall;
          else delete (bridge as Partial<typeof bridge>).call;
          if (ownReceive) bridge.receive = originalReceive;
          else delete (bridge as Partial<typeof bridge>).receive;
        };
        const fail = (error: unknown) => {
          restore();
          reject(error instanceof Error ? error : new Error(String(error)));
        };
        const shown = () => {
          const status = document.querySelector('.results-status-text')?.textContent ?? '';
          return new RegExp(expected).test(status) && document.querySelector('[data-testid="grid-scroll"]') !== null;
        };
        const settle = () => {
          const committed = performance.now();
          restore();
          const answered = followUpAnswers.filter((at) => at <= committed);
          const followUps = answered.length;
          const lastFollowUp = Math.max(resolved, ...answered);
          requestAnimationFrame(() =>
            setTimeout(
              () =>
                resolve({
                  decode: decodeMs,
                  followUps,
                  followUpMs: lastFollowUp - resolved,
                  commit: committed - resolved,
                  painted: performance.now() - resolved,
                }),
              0,
            ),
          );
        };
        const watchForGrid = () => {
          if (shown()) return settle();
          const observer = new MutationObserver(() => {
            const status = document.querySelector('.results-status-text')?.textContent ?? '';
            if (/^Error/.test(status)) {
              observer.disconnect();
              fail(new Error(status));
            } else if (shown()) {
              observer.disconnect();
              settle();
            }
          });
          observer.observe(document.body, { subtree: true, childList: true, characterData: true });
        };
        bridge.receive = function (this: unknown, data: string) {
          arrived = performance.now();
          return originalReceive.call(this, data);
        };
        bridge.call = function (this: unknown, method, args, decode) {
          const promise = originalCall.call(this, method, args, decode);
          // Handlers registered here run before the caller's own await when the answer lands.
          if (resolved) {
            const answered = () => void followUpAnswers.push(performance.now());
            promise.then(answered, answered);
          } else if (!asked && typeof args[1] === 'string' && args[1].includes(marker)) {
            asked = true;
            promise.then(() => {
              resolved = performance.now();
              decodeMs = resolved - arrived;
              watchForGrid();
            }, fail);
          }
          return promise;
        } as Call;
      }),
    { marker, expected: expected },
  );
}

/** Pastes text into the focused editor as the user does. */
function paste(page: Page, text: string): Promise<void> {
  return page.evaluate((content) => {
    const data = new DataTransfer();
    data.setData('text/plain', content);
    document.querySelector('.cm-content')!.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

async function closeResults(page: Page): Promise<void> {
  await page.getByTestId('results-tab').last().click({ button: 'right' });
  await page.getByTestId('result-tab-close-all').click();
  await page.getByTestId('results-tab').first().waitFor({ state: 'detached' });
}

interface ProfileNode {
  id: number;
  callFrame: { functionName: string; url: string; lineNumber: number; columnNumber: number };
}

/** The functions with the most own time in a CPU profile, heaviest first. */
function heaviest(profile: { nodes: ProfileNode[]; samples?: number[]; timeDeltas?: number[] }, count: number): string[] {
  const byNode = new Map(profile.nodes.map((node) => [node.id, node]));
  const own = new Map<string, number>();
  (profile.samples ?? []).forEach((id, index) => {
    const frame = byNode.get(id)?.callFrame;
    if (!frame || frame.functionName === '(idle)') return;
    const key = `${frame.functionName || '(anonymous)'} ${frame.url.split('/').pop() ?? ''}:${frame.lineNumber + 1}:${frame.columnNumber + 1}`;
    own.set(key, (own.get(key) ?? 0) + (profile.timeDeltas?.[index] ?? 0) / 1000);
  });
  return [...own.entries()]
    .sort((a, b) => b[1] - a[1])
    .slice(0, count)
    .map(([key, ms]) => `    ${fmt(ms).padStart(10)}  ${key}`);
}

async function runOnce(page: Page): Promise<RunTiming> {
  const timing = armRunTiming(page, `seq_1_to_${ROWS}`, READ_ALL.source);
  await page.locator('.cm-content').focus();
  await page.keyboard.press('Control+Enter');
  const measured = await timing;
  const status = await page.evaluate(() => document.querySelector('.results-status-text')?.textContent ?? '');
  if (!READ_ALL.test(status)) throw new Error(`unexpected status: ${status}`);
  return measured;
}

async function consoleFigures(page: Page, cdp: CDPSession): Promise<string[]> {
  await page.keyboard.press('Control+t');
  await page.locator('.cm-content').waitFor();
  await page.locator('.cm-content').click();
  await page.waitForTimeout(500);
  const fresh = await heapAfterGc(page, cdp);
  // One tiny result first, so the empty figure already holds the grid's code.
  await paste(page, 'SELECT 1;');
  await page.keyboard.press('Control+Enter');
  await page.locator('.results-status-text', { hasText: /^Read 1 rows/ }).waitFor();
  await closeResults(page);
  await page.waitForTimeout(500);
  const empty = await heapAfterGc(page, cdp);

  await page.locator('.cm-content').focus();
  await page.keyboard.press('Control+a');
  await paste(page, `${QUERY};`);
  const runs: RunTiming[] = [];
  for (let run = 0; run <= RUNS; run += 1) {
    // The first run warms the code paths; it is shown apart.
    runs.push(await runOnce(page));
    await closeResults(page);
  }
  const profileLines: string[] = [];
  if (process.env.PELLORY_BENCH_PROFILE) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    await cdp.send('Profiler.start');
    const profiled = await runOnce(page);
    const { profile } = await cdp.send('Profiler.stop');
    await closeResults(page);
    profileLines.push(`  profiled run (answer to painted frame ${fmt(profiled.painted)}), most own time over the whole run:`, ...heaviest(profile, 20));
  }
  await runOnce(page);
  await page.waitForTimeout(500);
  const withResult = await heapAfterGc(page, cdp);
  await closeResults(page);
  await page.waitForTimeout(500);
  const afterClose = await heapAfterGc(page, cdp);

  const [first, ...rest] = runs;
  return [
    `${ROWS.toLocaleString('en')} rows × 12 columns in a console, ${rest.length} runs after a first one:`,
    `  answer resolved to first painted frame: ${spread(rest.map((r) => r.painted))} (first run ${fmt(first!.painted)})`,
    `  answer resolved to grid committed:      ${spread(rest.map((r) => r.commit))}`,
    `  answer arrived to promise resolved:     ${spread(rest.map((r) => r.decode))} (message parse and rebuild)`,
    `  bridge calls between answer and grid:   ${[...new Set(rest.map((r) => r.followUps))].join('/')} per run; answer resolved to their last answer ${spread(rest.map((r) => r.followUpMs))}`,
    `  last answer before the grid to painted: ${spread(rest.map((r) => r.painted - r.followUpMs))}`,
    ...profileLines,
    `JS heap after forced GC: fresh console ${mib(fresh.used)}; empty console after a 1-row result ${mib(empty.used)};`,
    `  with the ${ROWS.toLocaleString('en')}-row result open ${mib(withResult.used)} (+${mib(withResult.used - empty.used)}); after closing it ${mib(afterClose.used)}`,
    `  performance.memory.usedJSHeapSize: ${mib(fresh.pageFigure)} / ${mib(empty.pageFigure)} / ${mib(withResult.pageFigure)} / ${mib(afterClose.pageFigure)}`,
  ];
}

async function rowNumberPoint(page: Page, row: number): Promise<{ x: number; y: number }> {
  const scroll = page.getByTestId('grid-scroll');
  const box = await scroll.boundingBox();
  const scrollTop = await scroll.evaluate((element) => element.scrollTop);
  if (!box) throw new Error('grid not shown');
  return { x: box.x + 20, y: box.y + row * 26 + 13 - scrollTop };
}

async function copyInsertFigures(page: Page): Promise<string[]> {
  const table = uniqueName('tv', 'bench_rows');
  await runSql(page, [`CREATE TABLE \`${table}\` (PRIMARY KEY (id)) ${WIDE_SELECT}`]);
  try {
    await page.evaluate((limit) => window.__pellory.settings.getState().setDefaultDisplayLimit(limit), ROWS);
    await openTableTab(page, table);
    await page.locator('.results-status-text', { hasText: READ_ALL }).waitFor({ timeout: 60_000 });

    const times: number[] = [];
    const toasts: number[] = [];
    const reads: number[] = [];
    let length = 0;
    for (let run = 0; run < 5; run += 1) {
      // All rows: the first row number, then Shift on the last one.
      const scroll = page.getByTestId('grid-scroll');
      await scroll.evaluate((element) => (element.scrollTop = 0));
      await page.waitForTimeout(100);
      const first = await rowNumberPoint(page, 0);
      await page.mouse.click(first.x, first.y);
      await scroll.evaluate((element) => (element.scrollTop = element.scrollHeight));
      await page.waitForTimeout(200);
      const last = await rowNumberPoint(page, ROWS - 1);
      await page.keyboard.down('Shift');
      await page.mouse.click(last.x, last.y);
      await page.keyboard.up('Shift');
      const selected = await page.evaluate(
        ({ projectId, tabId }) => window.__pellory.selection.get(projectId).getState().selectionOf(tabId).selectedRows.size,
        { projectId: projectId(), tabId: `table-${projectId()}-${database()}-${table}` },
      );
      if (selected !== ROWS) throw new Error(`${selected} rows selected`);
      await page.mouse.click(last.x, last.y, { button: 'right' });
      await page.getByTestId('grid-menu-copy-insert').waitFor();

      await page.evaluate(() => navigator.clipboard.writeText(''));
      const clipboard = page.evaluate(
        () =>
          new Promise<{ ms: number; toastMs: number; text: string }>((resolve) => {
            let start = 0;
            let toastMs = NaN;
            document.addEventListener('click', () => (start = performance.now()), { capture: true, once: true });
            const observer = new MutationObserver(() => {
              if (start && Number.isNaN(toastMs) && document.body.textContent?.includes('Copied')) toastMs = performance.now() - start;
            });
            observer.observe(document.body, { subtree: true, childList: true, characterData: true });
            const poll = async () => {
              const text = start ? await navigator.clipboard.readText() : '';
              if (text) {
                observer.disconnect();
                resolve({ ms: performance.now() - start, toastMs, text });
              } else setTimeout(poll, 2);
            };
            void poll();
          }),
      );
      await page.getByTestId('grid-menu-copy-insert').click();
      const outcome = await clipboard;
      const lines = outcome.text.split('\n');
      const prefix = `INSERT INTO \`${table}\` (`;
      const bad = lines.findIndex((line, index) => !line.startsWith(prefix) || !line.includes(`VALUES (${index + 1}, 'customer ${index + 1}',`));
      if (lines.length !== ROWS || bad >= 0) throw new Error(`clipboard holds ${lines.length} lines; line ${bad + 1}: ${lines[bad]?.slice(0, 200)}`);
      times.push(outcome.ms);
      reads.push(await page.evaluate(async () => {
        const start = performance.now();
        await navigator.clipboard.readText();
        return performance.now() - start;
      }));
      toasts.push(outcome.toastMs);
      length = outcome.text.length;
      await page.getByText('Copied', { exact: true }).waitFor({ state: 'detached', timeout: 10_000 }).catch(() => undefined);
    }
    return [
      `Copy as INSERT of all ${ROWS.toLocaleString('en')} rows of a table view (${(length / 1024 / 1024).toFixed(1)} MiB of text, ${times.length} runs):`,
      `  menu click to clipboard holding the text: ${spread(times)}`,
      `  menu click to the "Copied" toast:         ${spread(toasts.filter((ms) => !Number.isNaN(ms)))}`,
      `  one readText of that text, for scale:     ${spread(reads)}`,
    ];
  } finally {
    await runSql(page, [`DROP TABLE IF EXISTS \`${table}\``]);
  }
}

test('results grid timings', async ({ page, backend, context }) => {
  test.setTimeout(600_000);
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: backend.origin });
  await page.setViewportSize({ width: 1440, height: 900 });
  const cdp = await context.newCDPSession(page);
  await openProject(page, backend.url);
  const report = [...(await consoleFigures(page, cdp)), ...(await copyInsertFigures(page))];
  printFigures('results (Chromium)', ...report);
});
