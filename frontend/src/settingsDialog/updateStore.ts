// The update state of the window, shared by the About tab and the toolbar's update button.
// It lives for the whole page, so a download keeps reporting while the dialog is closed.

import { create } from 'zustand';
import { onBridgeEvent, type BridgeEventName } from '../bridge/events.ts';
import { UpdateService } from '../bridge/methods.ts';
import type { BridgeEvents, DownloadProgress, UpdateInfo } from '../bridge/records.ts';
import { hostServices } from '../ui/hostServices.ts';
import { BUILD_VERSION, PRODUCT_WEBSITE } from './productInfo.ts';

export type CheckStatus = 'idle' | 'checking' | 'available' | 'upToDate' | 'error';

/** The backend's answer when the build names no update manifest. */
export const UPDATES_NOT_CONFIGURED = 'Updates are not configured for this build';
export type DownloadStatus = 'idle' | 'downloading' | 'completed' | 'error' | 'canceled';

export interface UpdateState {
  appVersion: string;
  updateInfo: UpdateInfo | null;
  status: CheckStatus;
  error: string | null;
  autoCheck: boolean;
  ignoredVersion: string;
  downloadStatus: DownloadStatus;
  downloadProgress: number;
  downloadedBytes: number;
  totalBytes: number;
  downloadSpeedText: string;
  downloadedFilePath: string;
  downloadError: string | null;

  init(): Promise<void>;
  checkForUpdates(manual: boolean): Promise<UpdateInfo | null>;
  setAutoCheck(enabled: boolean): Promise<void>;
  ignoreVersion(version: string): Promise<void>;
  startDownload(): Promise<void>;
  cancelDownload(): Promise<void>;
  install(): Promise<void>;
  showInFolder(): Promise<void>;
  downloadViaBrowser(): Promise<void>;
  openReleasePage(): Promise<void>;
  openDownloadPage(): Promise<void>;
}

export type UpdateBackend = Pick<
  typeof UpdateService,
  | 'GetAppVersion'
  | 'CheckForUpdates'
  | 'GetAutoCheck'
  | 'SetAutoCheck'
  | 'GetIgnoredVersion'
  | 'IgnoreVersion'
  | 'StartDownload'
  | 'CancelDownload'
  | 'GetDownloadProgress'
  | 'InstallDownloadedUpdate'
  | 'OpenDownloadedDirectory'
  | 'OpenDownloadURL'
  | 'OpenDownloadPage'
  | 'OpenReleasePage'
>;

export interface UpdateStoreDeps {
  backend: UpdateBackend;
  subscribe<N extends BridgeEventName>(name: N, listener: (data: BridgeEvents[N]) => void): () => void;
  openUrl(url: string): Promise<void>;
  buildVersion: string;
  website: string;
}

const DOWNLOAD_STATUSES: readonly DownloadStatus[] = ['idle', 'downloading', 'completed', 'error', 'canceled'];
const asDownloadStatus = (value: string): DownloadStatus =>
  (DOWNLOAD_STATUSES as readonly string[]).includes(value) ? (value as DownloadStatus) : 'idle';

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : typeof error === 'string' ? error : '');

function downloadFields(progress: DownloadProgress) {
  return {
    downloadStatus: asDownloadStatus(progress.status || 'idle'),
    downloadProgress: progress.percent,
    downloadedBytes: progress.downloaded,
    totalBytes: progress.total,
    downloadSpeedText: progress.speedText,
    downloadedFilePath: progress.filePath,
    downloadError: progress.error || null,
  };
}

export function createUpdateStore(deps: UpdateStoreDeps) {
  let initStarted = false;
  return create<UpdateState>()((set, get) => {
    const logged = (label: string) => (error: unknown) => console.error(label, error);
    const openInBrowser = async (url: string) => {
      if (url) await deps.openUrl(url).catch(logged('Failed to open URL'));
    };

    return {
      appVersion: deps.buildVersion,
      updateInfo: null,
      status: 'idle',
      error: null,
      autoCheck: true,
      ignoredVersion: '',
      downloadStatus: 'idle',
      downloadProgress: 0,
      downloadedBytes: 0,
      totalBytes: 0,
      downloadSpeedText: '',
      downloadedFilePath: '',
      downloadError: null,

      async init() {
        if (initStarted) return;
        initStarted = true;
        try {
          const [version, autoCheck, ignoredVersion, progress] = await Promise.all([
            deps.backend.GetAppVersion().catch(() => deps.buildVersion),
            deps.backend.GetAutoCheck().catch(() => true),
            deps.backend.GetIgnoredVersion().catch(() => ''),
            deps.backend.GetDownloadProgress().catch(() => null),
          ]);
          set({ appVersion: version || deps.buildVersion, autoCheck, ignoredVersion });
          if (progress && progress.status && progress.status !== 'idle') set(downloadFields(progress));
          deps.subscribe('update:available', (info) => {
            if (info.updateAvailable) set({ updateInfo: info, status: 'available' });
          });
          deps.subscribe('update:download-progress', (progress) => set(downloadFields(progress)));
        } catch (error) {
          console.error('Failed to initialize update store:', error);
        }
      },

      async checkForUpdates(manual) {
        set({ status: 'checking', error: null });
        try {
          const info = await deps.backend.CheckForUpdates(manual);
          set({ updateInfo: info, status: info.updateAvailable ? 'available' : 'upToDate' });
          return info;
        } catch (error) {
          set({ status: 'error', error: messageOf(error) || 'Failed to check for updates' });
          return null;
        }
      },

      async setAutoCheck(enabled) {
        set({ autoCheck: enabled });
        await deps.backend.SetAutoCheck(enabled).catch(logged('Failed to set auto check'));
      },

      async ignoreVersion(version) {
        set({ ignoredVersion: version, status: 'idle', updateInfo: null });
        await deps.backend.IgnoreVersion(version).catch(logged('Failed to ignore version'));
      },

      async startDownload() {
        const info = get().updateInfo;
        if (!info) return;
        set({ downloadStatus: 'downloading', downloadProgress: 0, downloadedBytes: 0, totalBytes: 0, downloadSpeedText: '', downloadError: null });
        try {
          await deps.backend.StartDownload(info.downloadURL, info.latestVersion);
        } catch (error) {
          set({ downloadStatus: 'error', downloadError: messageOf(error) || 'Failed to start download' });
        }
      },

      async cancelDownload() {
        set({ downloadStatus: 'canceled', downloadSpeedText: '' });
        await deps.backend.CancelDownload().catch(logged('Failed to cancel download'));
      },

      async install() {
        try {
          await deps.backend.InstallDownloadedUpdate(get().downloadedFilePath);
        } catch (error) {
          set({ downloadError: messageOf(error) || 'Failed to launch installer' });
        }
      },

      async showInFolder() {
        await deps.backend.OpenDownloadedDirectory(get().downloadedFilePath).catch(logged('Failed to open download folder'));
      },

      async downloadViaBrowser() {
        const url = get().updateInfo?.downloadURL;
        if (!url) return get().openDownloadPage();
        await deps.backend.OpenDownloadURL(url).catch(() => openInBrowser(url));
      },

      async openReleasePage() {
        const url = get().updateInfo?.releasePageURL;
        if (url) await deps.backend.OpenDownloadURL(url).catch(() => openInBrowser(url));
        else await deps.backend.OpenReleasePage().catch(() => openInBrowser(deps.website));
      },

      async openDownloadPage() {
        await deps.backend.OpenDownloadPage().catch(() => openInBrowser(deps.website));
      },
    };
  });
}

export const useUpdateStore = createUpdateStore({
  backend: UpdateService,
  subscribe: onBridgeEvent,
  openUrl: (url) => hostServices.openUrl(url),
  buildVersion: BUILD_VERSION,
  website: PRODUCT_WEBSITE,
});
