// Browser benchmarks: the real app and backend in Chromium, as the browser tests run it.
//   cd frontend && npx vite build --outDir /tmp/bench-dist && PELLORY_ASSETS_DIR=/tmp/bench-dist \
//   PELLORY_TEST_HOST_BIN=/work/bin/pellory-test-host ../tools/test-servers.sh run \
//   npx playwright test --config bench/playwright.config.ts

import { defineConfig } from '@playwright/test';
import base from '../playwright.config.ts';

export default defineConfig({
  ...base,
  testDir: '.',
  testMatch: '**/*.pwbench.ts',
  globalSetup: '../e2e/globalSetup.ts',
  timeout: 300_000,
  workers: 1,
  reporter: [['list']],
  outputDir: '/tmp/pellory-bench-results',
});
