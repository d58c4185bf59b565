// Runs the grid paint benchmark in Chromium against the real backend:
//   npx vite build --config bench/grid/vite.config.ts --outDir /tmp/grid-dist
//   PELLORY_ASSETS_DIR=/tmp/grid-dist PELLORY_TEST_HOST_BIN=… ../tools/test-servers.sh run \
//     npx playwright test --config bench/grid/playwright.config.ts
import { defineConfig } from '@playwright/test';
import base from '../../playwright.config.ts';

export default defineConfig({ ...base, testDir: '.', testMatch: '**/*.bench.ts', globalSetup: undefined, workers: 1, timeout: 300_000 });
