import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useSettingsStore } from './settingsStore.ts';

/** Stands in for the settings dialog until it exists: says so and closes, leaving nothing blocked. */
export function SettingsPlaceholder() {
  const { t } = useTranslation();
  const open = useSettingsStore((state) => state.settingsModalOpen);
  const close = useSettingsStore((state) => state.closeSettingsModal);
  const button = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (!open) return;
    button.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopPropagation();
      close();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [open, close]);

  if (!open) return null;
  return (
    <div className="modal-backdrop" onMouseDown={(event) => event.target === event.currentTarget && close()}>
      <div className="modal" role="dialog" aria-modal="true" aria-labelledby="settings-placeholder-title" data-testid="settings-placeholder">
        <h2 id="settings-placeholder-title">{t('common.settings')}</h2>
        <p>{t('settings.notAvailable')}</p>
        <div className="modal-actions">
          <button ref={button} type="button" className="primary" data-testid="settings-placeholder-close" onClick={close}>
            {t('common.close')}
          </button>
        </div>
      </div>
    </div>
  );
}
