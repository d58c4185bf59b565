import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { UpdateService } from '../../bridge/methods.ts';
import { useSettingsStore } from '../settings/settingsStore.ts';
import { showToast } from '../../ui/toast.ts';
import { Tooltip } from '../../ui/Tooltip.tsx';
import { UpdateIcon } from './icons.tsx';

type Status = { kind: 'idle' } | { kind: 'checking' } | { kind: 'available'; version: string };

const stripV = (version: string) => version.replace(/^v/i, '');

/** Checks for updates on demand; once one is known, a click opens the About page. */
export function UpdateButton() {
  const { t } = useTranslation();
  const [status, setStatus] = useState<Status>({ kind: 'idle' });
  const openSettingsModal = useSettingsStore((state) => state.openSettingsModal);

  const label =
    status.kind === 'checking'
      ? t('chrome.checkingForUpdates')
      : status.kind === 'available'
        ? `${t('chrome.updateAvailable')}: v${status.version}`
        : t('chrome.checkForUpdates');

  const onClick = async () => {
    if (status.kind === 'checking') return;
    if (status.kind === 'available') return openSettingsModal('about');
    setStatus({ kind: 'checking' });
    try {
      const info = await UpdateService.CheckForUpdates(true);
      if (info.updateAvailable) {
        const version = stripV(info.latestVersion);
        setStatus({ kind: 'available', version });
        showToast(`${t('chrome.updateAvailable')}: v${version}`);
        openSettingsModal('about');
      } else {
        setStatus({ kind: 'idle' });
        showToast(`${t('chrome.latestVersion')} (v${stripV(info.currentVersion)})`);
      }
    } catch (error) {
      console.error('Failed to check for updates', error);
      setStatus({ kind: 'idle' });
      showToast(t('chrome.updateCheckFailed'));
    }
  };

  return (
    <Tooltip content={label}>
      <button
        type="button"
        className={`chrome-button update-button${status.kind === 'checking' ? ' is-spinning' : ''}`}
        aria-label={label}
        aria-busy={status.kind === 'checking'}
        data-testid="update-button"
        onClick={() => void onClick()}
      >
        <UpdateIcon />
        {status.kind === 'available' && <span className="update-dot" aria-hidden="true" />}
      </button>
    </Tooltip>
  );
}
