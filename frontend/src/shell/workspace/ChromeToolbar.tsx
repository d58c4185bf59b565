import { useTranslation } from 'react-i18next';
import { useSettingsStore } from '../settings/settingsStore.ts';
import { Tooltip } from '../../ui/Tooltip.tsx';
import { BookIcon, GearIcon, MoonIcon, SunIcon } from './icons.tsx';
import { useAppearance } from './preferences.ts';
import { UpdateButton } from './UpdateButton.tsx';
import { useOwnWindowButtons, WindowButtons } from './WindowButtons.tsx';

function ChromeButton({ label, onClick, children, testId }: { label: string; onClick(): void; children: React.ReactNode; testId?: string }) {
  return (
    <Tooltip content={label}>
      <button type="button" className="chrome-button" aria-label={label} onClick={onClick} data-testid={testId}>
        {children}
      </button>
    </Tooltip>
  );
}

/** Right end of the top strip: updates, appearance, guide, settings and window buttons. */
export function ChromeToolbar() {
  const { t } = useTranslation();
  const appearance = useAppearance();
  const setThemeMode = useSettingsStore((state) => state.setThemeMode);
  const openSettingsModal = useSettingsStore((state) => state.openSettingsModal);
  const ownWindowButtons = useOwnWindowButtons();
  const toggleLabel = appearance === 'dark' ? t('common.switchToLight') : t('common.switchToDark');

  return (
    <div className="chrome-toolbar">
      <UpdateButton />
      <ChromeButton label={toggleLabel} testId="appearance-toggle" onClick={() => setThemeMode(appearance === 'dark' ? 'light' : 'dark')}>
        {appearance === 'dark' ? <SunIcon /> : <MoonIcon />}
      </ChromeButton>
      <ChromeButton label={t('settings.tabs.guide')} testId="open-guide" onClick={() => openSettingsModal('guide')}>
        <BookIcon />
      </ChromeButton>
      <ChromeButton label={t('common.settings')} testId="open-settings" onClick={() => openSettingsModal('general')}>
        <GearIcon />
      </ChromeButton>
      {ownWindowButtons && <WindowButtons />}
    </div>
  );
}
