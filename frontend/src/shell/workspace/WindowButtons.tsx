import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { onHostEvent } from '../../bridge/client.ts';
import { hostServices } from '../../ui/hostServices.ts';
import { Tooltip } from '../../ui/Tooltip.tsx';
import { passCloseGuards } from './closeGuards.ts';
import { useRootStore } from './rootStore.ts';
import { workspaceTabsStores } from './workspaceTabsStore.ts';
import { CloseIcon, MaximiseIcon, MinimiseIcon, RestoreIcon } from './icons.tsx';
import { flushBeforeClose } from './drafts/workspaceDrafts.ts';

async function closeWindowKeepingDrafts(): Promise<void> {
  await flushBeforeClose();
  await hostServices.closeWindow();
}

let closeRequestsHandled = false;

/**
 * A close asked for by the window manager (Alt+F4, the task bar) goes the way of our own close
 * button: open transactions are asked about, drafts kept, then the window closes.
 */
export function handleWindowCloseRequests(): void {
  if (closeRequestsHandled) return;
  closeRequestsHandled = true;
  onHostEvent('close-request', () => void closeWindowWhenSettled());
}

const REFRESH_AFTER_TOGGLE_MS = 50;

/** True in the native window on platforms that draw their own window buttons (not macOS). */
export function useOwnWindowButtons(): boolean {
  const [show, setShow] = useState(false);
  useEffect(() => {
    let live = true;
    void hostServices.env().then((info) => {
      if (live) setShow(info?.mode === 'native' && info.os !== 'darwin');
    });
    return () => {
      live = false;
    };
  }, []);
  return show;
}

/** Closes the window once every workspace's guards (open transactions) have been settled. */
async function closeWindowWhenSettled() {
  for (const project of useRootStore.getState().projects) {
    const tabIds = workspaceTabsStores.has(project.id) ? workspaceTabsStores.get(project.id).getState().tabs.map((tab) => tab.id) : [];
    if (!(await passCloseGuards(project.id, tabIds))) return;
  }
  await closeWindowKeepingDrafts();
}

export function WindowButtons() {
  const { t } = useTranslation();
  const [maximised, setMaximised] = useState(false);

  useEffect(() => {
    const refresh = () => {
      hostServices.isMaximised().then(setMaximised, (error: unknown) => console.error('Failed to read window state', error));
    };
    refresh();
    const stops = (['resize', 'maximise', 'unmaximise', 'restore'] as const).map((name) => onHostEvent(name, refresh));
    return () => stops.forEach((stop) => stop());
  }, []);

  const toggle = async () => {
    await hostServices.toggleMaximise();
    setTimeout(() => {
      void hostServices.isMaximised().then(setMaximised);
    }, REFRESH_AFTER_TOGGLE_MS);
  };

  const maximiseLabel = maximised ? t('chrome.restore') : t('chrome.maximize');
  return (
    <div className="window-buttons">
      <Tooltip content={t('chrome.minimize')}>
        <button type="button" className="window-button" aria-label={t('chrome.minimize')} onClick={() => void hostServices.minimise()}>
          <MinimiseIcon />
        </button>
      </Tooltip>
      <Tooltip content={maximiseLabel}>
        <button type="button" className="window-button" aria-label={maximiseLabel} onClick={() => void toggle()}>
          {maximised ? <RestoreIcon /> : <MaximiseIcon />}
        </button>
      </Tooltip>
      <Tooltip content={t('chrome.closeWindow')}>
        <button
          type="button"
          className="window-button window-close"
          aria-label={t('chrome.closeWindow')}
          onClick={() => void closeWindowWhenSettled()}
        >
          <CloseIcon />
        </button>
      </Tooltip>
    </div>
  );
}
