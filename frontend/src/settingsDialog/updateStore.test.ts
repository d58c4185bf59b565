import { describe, expect, it } from 'vitest';
import type { DownloadProgress, UpdateInfo } from '../bridge/records.ts';
import { createUpdateStore, type UpdateBackend } from './updateStore.ts';

// The backend is the one thing replaced here: its real counterpart needs a release server.
const info = (patch: Partial<UpdateInfo> = {}): UpdateInfo => ({
  currentVersion: '1.0.0',
  latestVersion: '1.2.0',
  updateAvailable: true,
  changelog: 'notes',
  changelogs: {},
  publishedAt: '2026-12-01T10:00:00Z',
  downloadURL: 'https://example.com/pellory.deb',
  releasePageURL: '',
  platform: 'linux',
  ...patch,
});
const progress = (patch: Partial<DownloadProgress> = {}): DownloadProgress => ({
  status: 'idle',
  downloaded: 0,
  total: 0,
  percent: 0,
  speed: 0,
  speedText: '',
  filePath: '',
  version: '',
  ...patch,
});

function storeWith(overrides: Partial<Record<keyof UpdateBackend, (...args: never[]) => Promise<unknown>>> = {}) {
  const calls: [string, unknown[]][] = [];
  const listeners = new Map<string, (data: unknown) => void>();
  const answer = (name: string, value: unknown) => async (...args: unknown[]) => {
    calls.push([name, args]);
    return value;
  };
  const backend = {
    GetAppVersion: answer('GetAppVersion', '1.0.0'),
    CheckForUpdates: answer('CheckForUpdates', info()),
    GetAutoCheck: answer('GetAutoCheck', false),
    SetAutoCheck: answer('SetAutoCheck', undefined),
    GetIgnoredVersion: answer('GetIgnoredVersion', '0.9.0'),
    IgnoreVersion: answer('IgnoreVersion', undefined),
    StartDownload: answer('StartDownload', undefined),
    CancelDownload: answer('CancelDownload', undefined),
    GetDownloadProgress: answer('GetDownloadProgress', progress()),
    InstallDownloadedUpdate: answer('InstallDownloadedUpdate', undefined),
    OpenDownloadedDirectory: answer('OpenDownloadedDirectory', undefined),
    OpenDownloadURL: answer('OpenDownloadURL', undefined),
    OpenDownloadPage: answer('OpenDownloadPage', undefined),
    OpenReleasePage: answer('OpenReleasePage', undefined),
    ...overrides,
  } as unknown as UpdateBackend;
  const opened: string[] = [];
  const store = createUpdateStore({
    backend,
    subscribe: (name, listener) => {
      listeners.set(name, listener as (data: unknown) => void);
      return () => listeners.delete(name);
    },
    openUrl: async (url) => void opened.push(url),
    buildVersion: '0.0.0-build',
    website: 'https://pellory.app',
  });
  return { store, calls, listeners, opened };
}

const fail = (message: string) => async () => {
  throw new Error(message);
};

describe('update state', () => {
  it.each([
    ['an update', { CheckForUpdates: async () => info() }, 'available', null],
    ['no update', { CheckForUpdates: async () => info({ updateAvailable: false }) }, 'upToDate', null],
    ['a failure', { CheckForUpdates: fail('offline') }, 'error', 'offline'],
    ['a failure without text', { CheckForUpdates: fail('') }, 'error', 'Failed to check for updates'],
  ] as const)('a check that meets %s ends %s', async (_name, overrides, status, error) => {
    const { store } = storeWith(overrides);
    await store.getState().checkForUpdates(true);
    expect([store.getState().status, store.getState().error]).toStrictEqual([status, error]);
  });

  it('init reads the backend once, takes a running download and follows the events', async () => {
    const { store, calls, listeners } = storeWith({
      GetAppVersion: fail('no version'),
      GetDownloadProgress: async () => progress({ status: 'downloading', percent: 40, downloaded: 400, total: 1000, speedText: '1 MB/s' }),
    });
    await Promise.all([store.getState().init(), store.getState().init()]);
    expect(calls.filter(([name]) => name === 'GetAutoCheck')).toHaveLength(1);
    expect(store.getState()).toMatchObject({ appVersion: '0.0.0-build', autoCheck: false, ignoredVersion: '0.9.0', downloadStatus: 'downloading', downloadProgress: 40, totalBytes: 1000 });

    listeners.get('update:available')?.(info({ latestVersion: '2.0.0' }));
    listeners.get('update:download-progress')?.(progress({ percent: 100, filePath: '/tmp/p.deb', status: 'completed' }));
    expect(store.getState()).toMatchObject({ status: 'available', downloadStatus: 'completed', downloadedFilePath: '/tmp/p.deb' });
    expect(store.getState().updateInfo?.latestVersion).toBe('2.0.0');
    listeners.get('update:download-progress')?.(progress({ percent: 0 }));
    expect(store.getState().downloadStatus).toBe('idle');
  });

  it('ignoring the version drops the banner and tells the backend', async () => {
    const { store, calls } = storeWith();
    await store.getState().checkForUpdates(false);
    await store.getState().ignoreVersion('1.2.0');
    expect(store.getState()).toMatchObject({ status: 'idle', updateInfo: null, ignoredVersion: '1.2.0' });
    expect(calls).toContainEqual(['IgnoreVersion', ['1.2.0']]);
  });

  it.each([
    ['starts', {}, 'downloading', null],
    ['fails to start', { StartDownload: fail('disk full') }, 'error', 'disk full'],
    ['fails without text', { StartDownload: fail('') }, 'error', 'Failed to start download'],
  ] as const)('a download that %s', async (_name, overrides, status, error) => {
    const { store, calls } = storeWith(overrides);
    await store.getState().startDownload();
    expect(calls.map(([name]) => name)).not.toContain('StartDownload');
    await store.getState().checkForUpdates(true);
    await store.getState().startDownload();
    expect([store.getState().downloadStatus, store.getState().downloadError]).toStrictEqual([status, error]);
  });

  it('falls back to the browser when the backend cannot open a page', async () => {
    const { store, opened } = storeWith({ OpenDownloadURL: fail('no host'), OpenDownloadPage: fail('no host'), OpenReleasePage: fail('no host') });
    await store.getState().openDownloadPage();
    await store.getState().openReleasePage();
    await store.getState().checkForUpdates(true);
    await store.getState().downloadViaBrowser();
    expect(opened).toStrictEqual(['https://pellory.app', 'https://pellory.app', 'https://example.com/pellory.deb']);
  });
});
