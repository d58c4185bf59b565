import { accessSync, constants } from 'node:fs';

// Without a backend there is nothing to test; say so loudly instead of passing.
export default function globalSetup(): void {
  const problems: string[] = [];
  const bin = process.env.PELLORY_TEST_HOST_BIN;
  if (!bin) {
    problems.push(
      'PELLORY_TEST_HOST_BIN is not set: point it at the test build of the backend (the one that registers TestService).',
    );
  } else {
    try {
      accessSync(bin, constants.X_OK);
    } catch {
      problems.push(`PELLORY_TEST_HOST_BIN=${bin} is not an executable file.`);
    }
  }
  const prod = process.env.PELLORY_BIN;
  if (prod) {
    try {
      accessSync(prod, constants.X_OK);
    } catch {
      problems.push(`PELLORY_BIN=${prod} is not an executable file.`);
    }
  }
  const chromium = process.env.PELLORY_CHROMIUM || '/usr/bin/chromium';
  try {
    accessSync(chromium, constants.X_OK);
  } catch {
    problems.push(`Chromium not found at ${chromium} (install Debian's chromium or set PELLORY_CHROMIUM).`);
  }
  if (problems.length > 0) throw new Error(`end-to-end tests cannot run:\n  ${problems.join('\n  ')}`);
}
