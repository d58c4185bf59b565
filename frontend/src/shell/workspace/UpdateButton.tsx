import { useTranslation } from 'react-i18next';
import { UPDATES_NOT_CONFIGURED, useUpdateStore } from '../../settingsDialog/updateStore.ts';
import { useSettingsStore } from '../settings/settingsStore.ts';
import { showToast } from '../../ui/toast.ts';
import { Tooltip } from '../../ui/Tooltip.tsx';
import { UpdateIcon } from './icons.tsx';

const stripV = (version: string) => version.replace(/^v/i, '');

/** Follows the window's update state (shared with the About tab): checks on demand, else opens About. */
export function UpdateButton() {
  const { t } = useTranslation();
  const status = useUpdateStore((state) => state.status);
  const info = useUpdateStore((state) => state.updateInfo);
  const downloadStatus = useUpdateStore((state) => state.downloadStatus);
  const percent = useUpdateStore((state) => state.downloadProgress);
  const checkForUpdates = useUpdateStore((state) => state.checkForUpdates);
  const openSettingsModal = useSettingsStore((state) => state.openSettingsModal);

  const downloading = downloadStatus === 'downloading';
  const downloaded = downloadStatus === 'completed';
  const available = status === 'available' && info !== null;
  const checking = status === 'checking';
  const label = downloading
    ? `${t('chrome.downloadingUpdate')} (${Math.floor(percent)}%)`
    : downloaded
      ? t('chrome.updateDownloaded')
      : available
        ? `${t('chrome.updateAvailable')}: v${stripV(info.latestVersion)}`
        : checking
          ? t('chrome.checkingForUpdates')
          : t('chrome.checkForUpdates');

  const onClick = async () => {
    if (checking) return;
    if (available || downloading || downloaded) return openSettingsModal('about');
    const answer = await checkForUpdates(true);
    if (!answer) {
      const notConfigured = useUpdateStore.getState().error === UPDATES_NOT_CONFIGURED;
      return showToast(t(notConfigured ? 'chrome.updatesNotConfigured' : 'chrome.updateCheckFailed'));
    }
    if (answer.updateAvailable) {
      showToast(`${t('chrome.updateAvailable')}: v${stripV(answer.latestVersion)}`);
      openSettingsModal('about');
    } else {
      showToast(`${t('chrome.latestVersion')} (v${stripV(answer.currentVersion)})`);
    }
  };

  return (
    <Tooltip content={label}>
      <button
        type="button"
        className={`chrome-button update-button${checking || downloading ? ' is-spinning' : ''}`}
        aria-label={label}
        aria-busy={checking}
        data-testid="update-button"
        onClick={() => void onClick()}
      >
        <UpdateIcon />
        {(available || downloaded) && <span className="update-dot" aria-hidden="true" />}
      </button>
    </Tooltip>
  );
}
