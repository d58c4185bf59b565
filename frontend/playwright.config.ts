import { defineConfig, type ReporterDescription } from '@playwright/test';
import { join } from 'node:path';

const junitDir = process.env.PELLORY_JUNIT_DIR;
const reporter: ReporterDescription[] = [['list']];
if (junitDir) reporter.push(['junit', { outputFile: join(junitDir, 'playwright.xml') }]);

export default defineConfig({
  testDir: 'e2e',
  testMatch: '**/*.test.ts',
  globalSetup: './e2e/globalSetup.ts',
  timeout: 60_000,
  expect: { timeout: 10_000 },
  // Each test starts its own backend; two at a time suits a small machine.
  workers: 2,
  retries: 0,
  forbidOnly: !!process.env.CI,
  reporter,
  outputDir: 'test-results',
  use: {
    browserName: 'chromium',
    headless: true,
    trace: 'off',
    launchOptions: {
      executablePath: process.env.PELLORY_CHROMIUM || '/usr/bin/chromium',
      args: [
        '--headless',
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    },
  },
});
