// Usage: node bench/ui_startup.mjs [--bin build/pellory] [--dist frontend/dist] [--runs 10] [--figures]
//   (UI start-up time and initial bundle size; --figures prints one figure a line for tools/bench.sh)
//
// Starts the backend in browser mode with a fresh data directory per run, serving the UI from
// --dist, opens it in Debian's Chromium and reports the time from navigation start to the first
// paint of the main view (the page's "pellory:main-view-painted" mark) and to the window shown
// ("pellory:window-shown"; a browser has no hidden window, so there it is the moment the UI would
// have asked the host to show it), plus the size of all the JavaScript the page fetched before
// that paint (raw and gzip). The mark names are in frontend/src/shell/startupMarks.ts.

import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const requireFromFrontend = createRequire(join(repo, 'frontend', 'package.json'));
const { chromium } = requireFromFrontend('playwright-core');

function option(name, fallback) {
  const index = process.argv.indexOf(`--${name}`);
  return index >= 0 && process.argv[index + 1] ? process.argv[index + 1] : fallback;
}

const bin = resolve(option('bin', process.env.PELLORY_BIN ?? join(repo, 'build', 'pellory')));
const dist = resolve(option('dist', process.env.PELLORY_ASSETS_DIR ?? join(repo, 'frontend', 'dist')));
const runs = Math.max(1, Number(option('runs', '10')));
const chromiumPath = process.env.PELLORY_CHROMIUM || '/usr/bin/chromium';
const PAINT_MARK = 'pellory:main-view-painted';
const SHOWN_MARK = 'pellory:window-shown';
const QUIET_START_MS = 2500;

/** Size of the given scripts of the build, raw and gzip. */
function bundleSize(paths) {
  let raw = 0;
  let gzip = 0;
  for (const path of paths) {
    const bytes = readFileSync(join(dist, path.replace(/^\//, '')));
    raw += bytes.length;
    gzip += gzipSync(bytes, { level: 9 }).length;
  }
  return { files: [...paths].sort(), raw, gzip };
}

function startBackend() {
  const dataDir = mkdtempSync(join(tmpdir(), 'pellory-bench-'));
  const child = spawn(bin, ['--browser', '--port', '0', '--no-open-browser'], {
    env: { ...process.env, PELLORY_DATA_DIR: dataDir, PELLORY_ASSETS_DIR: dist },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = new Promise((resolveUrl, reject) => {
    let pending = '';
    const timer = setTimeout(() => reject(new Error('backend printed no URL within 30 s')), 30_000);
    child.stdout.on('data', (chunk) => {
      pending += chunk.toString('utf8');
      const line = pending.split('\n').find((candidate) => /^http:\/\/127\.0\.0\.1:\d+\/\?token=\S+$/.test(candidate.trim()));
      if (line) {
        clearTimeout(timer);
        resolveUrl(line.trim());
      }
    });
    child.once('exit', (code) => reject(new Error(`backend exited (${code})`)));
  });
  const stop = async () => {
    if (child.exitCode === null) {
      child.kill('SIGTERM');
      await new Promise((done) => child.once('exit', done));
    }
    rmSync(dataDir, { recursive: true, force: true });
  };
  return { url, stop };
}

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), min: sorted[0], max: sorted.at(-1) };
}

async function main() {
  statSync(bin);
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
  const painted = [];
  const shown = [];
  const loadedBeforePaint = new Set();
  const firstContentfulPaint = [];
  try {
    for (let run = 0; run < runs; run += 1) {
      const backend = startBackend();
      try {
        const url = await backend.url;
        // A fresh context per run: no cache, no local storage, like a first start.
        const context = await browser.newContext();
        const page = await context.newPage();
        // Nothing of ours runs in the page while it starts: scripts the driver injects to poll
        // would take main-thread time from the start-up being measured.
        await page.goto(url, { waitUntil: 'commit' });
        await page.waitForTimeout(QUIET_START_MS);
        await page.waitForFunction((mark) => performance.getEntriesByName(mark).length > 0, PAINT_MARK, { timeout: 30_000 });
        const timing = await page.evaluate(([mark, shownMark]) => {
          const paintEntry = performance.getEntriesByName('first-contentful-paint')[0];
          const paintedAt = performance.getEntriesByName(mark)[0].startTime;
          // Every script the page fetched before the main view was painted (entry and chunks).
          const scripts = performance
            .getEntriesByType('resource')
            .filter((entry) => entry.startTime < paintedAt && new URL(entry.name).pathname.endsWith('.js'))
            .map((entry) => new URL(entry.name).pathname);
          const shownEntry = performance.getEntriesByName(shownMark)[0];
          return { painted: paintedAt, shown: shownEntry ? shownEntry.startTime : NaN, fcp: paintEntry ? paintEntry.startTime : NaN, scripts };
        }, [PAINT_MARK, SHOWN_MARK]);
        for (const script of timing.scripts) loadedBeforePaint.add(script);
        painted.push(timing.painted);
        if (Number.isFinite(timing.shown)) shown.push(timing.shown);
        if (Number.isFinite(timing.fcp)) firstContentfulPaint.push(timing.fcp);
        await context.close();
      } finally {
        await backend.stop();
      }
    }
  } finally {
    await browser.close();
  }
  const round = (value) => Math.round(value * 10) / 10;
  const rounded = (values) =>
    values.length ? Object.fromEntries(Object.entries(summary(values)).map(([key, value]) => [key, round(value)])) : null;
  const report = {
    runs,
    mainViewPaintedMs: rounded(painted),
    windowShownMs: rounded(shown),
    firstContentfulPaintMs: rounded(firstContentfulPaint),
    initialJs: (({ files, raw, gzip }) => ({ files, rawBytes: raw, gzipBytes: gzip }))(bundleSize(loadedBeforePaint)),
  };
  if (process.argv.includes('--figures')) {
    const line = (label, spread) =>
      spread && console.log(`${label}: median ${spread.median} ms (min ${spread.min}, max ${spread.max}; ${runs} runs)`);
    line('Chromium first paint of the main view', report.mainViewPaintedMs);
    line('Chromium first contentful paint', report.firstContentfulPaintMs);
    line('Chromium window-shown mark', report.windowShownMs);
    const { files, rawBytes, gzipBytes } = report.initialJs;
    console.log(`JavaScript before the first paint: ${files.length} files, ${(rawBytes / 1024).toFixed(0)} KiB (${(gzipBytes / 1024).toFixed(0)} KiB gzip)`);
    return;
  }
  console.log(JSON.stringify(report, null, 2));
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
