// Starts a real backend in browser mode on a free port with a private data directory
// and reads the page URL (with its token) from its standard output.

import { test as base } from '@playwright/test';
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const URL_LINE = /^http:\/\/127\.0\.0\.1:(\d+)\/\?token=\S+$/;
const START_TIMEOUT_MS = 30_000;
const OUTPUT_LIMIT = 64 * 1024;

export interface Backend {
  /**
   * The page URL with the launch token, as printed. The token is traded once: the first tab that
   * opens it keeps the session (reloads and revisits go on); another tab needs `shareSession`.
   */
  url: string;
  /** http://127.0.0.1:PORT */
  origin: string;
  port: number;
  dataDir: string;
  /** What the process wrote so far (the tail of it). */
  output(): string;
  stop(): Promise<void>;
  /** Ends the process with SIGKILL, as a crash would: nothing of it runs after the signal. */
  kill(): Promise<void>;
}

/** What tools/test-servers.sh tells about its throw-away MariaDB and sshd. */
export type ServerVariable =
  | 'PELLORY_TEST_MYSQL_HOST'
  | 'PELLORY_TEST_MYSQL_PORT'
  | 'PELLORY_TEST_MYSQL_USER'
  | 'PELLORY_TEST_MYSQL_PASSWORD'
  | 'PELLORY_TEST_MYSQL_DATABASE'
  | 'PELLORY_TEST_SSH_HOST'
  | 'PELLORY_TEST_SSH_PORT'
  | 'PELLORY_TEST_SSH_USER'
  | 'PELLORY_TEST_SSH_PASSWORD'
  | 'PELLORY_TEST_SSH_KEY_ED25519'
  | 'PELLORY_TEST_SSH_KNOWN_HOSTS'
  | 'PELLORY_TEST_TLS_MYSQL_HOST'
  | 'PELLORY_TEST_TLS_MYSQL_OTHER_NAME_HOST'
  | 'PELLORY_TEST_TLS_MYSQL_PORT'
  | 'PELLORY_TEST_TLS_MYSQL_USER'
  | 'PELLORY_TEST_TLS_MYSQL_PASSWORD'
  | 'PELLORY_TEST_TLS_CA'
  | 'PELLORY_TEST_TLS_OTHER_CA';

export function server(name: ServerVariable): string {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run through tools/test-servers.sh`);
  return value;
}

export function requireEnv(name: 'PELLORY_TEST_HOST_BIN' | 'PELLORY_BIN'): string {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
}

function waitForExit(child: ChildProcess, ms: number): Promise<boolean> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve(true);
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(false), ms);
    child.once('exit', () => {
      clearTimeout(timer);
      resolve(true);
    });
  });
}

export interface StartOptions {
  /** Run on this data directory (e.g. a previous backend's) and leave it in place on stop. */
  dataDir?: string;
}

export async function startBackend(bin: string, options: StartOptions = {}): Promise<Backend> {
  const ownsDataDir = options.dataDir === undefined;
  const dataDir = options.dataDir ?? mkdtempSync(join(tmpdir(), 'pellory-e2e-'));
  const child = spawn(bin, ['--browser', '--port', '0', '--no-open-browser'], {
    env: { ...process.env, PELLORY_DATA_DIR: dataDir },
    stdio: ['ignore', 'pipe', 'pipe'],
  });

  let output = '';
  const append = (chunk: Buffer) => {
    output = (output + chunk.toString('utf8')).slice(-OUTPUT_LIMIT);
  };
  child.stderr?.on('data', append);

  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      if (!(await waitForExit(child, 5_000))) {
        child.kill('SIGKILL');
        await waitForExit(child, 5_000);
      }
    }
    if (ownsDataDir) rmSync(dataDir, { recursive: true, force: true });
  };

  try {
    const url = await new Promise<string>((resolve, reject) => {
      let pending = '';
      const timer = setTimeout(
        () => reject(new Error(`backend printed no page URL within ${START_TIMEOUT_MS} ms`)),
        START_TIMEOUT_MS,
      );
      child.stdout?.on('data', (chunk: Buffer) => {
        append(chunk);
        pending += chunk.toString('utf8');
        const lines = pending.split('\n');
        pending = lines.pop() ?? '';
        for (const line of lines) {
          const candidate = line.trim();
          if (URL_LINE.test(candidate)) {
            clearTimeout(timer);
            resolve(candidate);
          }
        }
      });
      child.once('error', (error) => {
        clearTimeout(timer);
        reject(error);
      });
      child.once('exit', (code, signal) => {
        clearTimeout(timer);
        reject(new Error(`backend exited before serving (code ${code}, signal ${signal})`));
      });
    });
    const port = Number(URL_LINE.exec(url)?.[1]);
    const kill = async () => {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
      await waitForExit(child, 10_000);
    };
    return { url, origin: `http://127.0.0.1:${port}`, port, dataDir, output: () => output, stop, kill };
  } catch (error) {
    await stop();
    throw new Error(`${bin} did not start: ${(error as Error).message}\n--- output ---\n${output}`);
  }
}

/** Tests get a fresh backend of the test build each. */
export const test = base.extend<{ backend: Backend }>({
  backend: async ({}, use, testInfo) => {
    const backend = await startBackend(requireEnv('PELLORY_TEST_HOST_BIN'));
    await use(backend);
    if (testInfo.status !== testInfo.expectedStatus) {
      await testInfo.attach('backend-output', { body: backend.output(), contentType: 'text/plain' });
    }
    await backend.stop();
  },
});

export { expect } from '@playwright/test';
