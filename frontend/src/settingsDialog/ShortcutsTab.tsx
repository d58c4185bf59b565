import { useTranslation } from 'react-i18next';
import { formatShortcutForDisplay, useShortcut, type ShortcutActionId } from '../shell/shortcuts/index.ts';
import { LISTED_SHORTCUT_ACTIONS } from './shortcutCapture.ts';

export interface ShortcutsTabProps {
  isMac: boolean;
  capturing: ShortcutActionId | null;
  error: string | null;
  onCapture: (actionId: ShortcutActionId) => void;
  onClear: (actionId: ShortcutActionId) => void;
  onReset: (actionId: ShortcutActionId) => void;
}

function ShortcutRow({ actionId, labelKey, capturing, onCapture, onClear, onReset }: { actionId: ShortcutActionId; labelKey: (typeof LISTED_SHORTCUT_ACTIONS)[number]['labelKey'] } & Omit<ShortcutsTabProps, 'isMac' | 'error' | 'capturing'> & { capturing: boolean }) {
  const { t } = useTranslation();
  const text = useShortcut(actionId);
  const shown = capturing ? t('settings.shortcuts.pressShortcut') : text ? formatShortcutForDisplay(text) : t('settings.shortcuts.unassigned');
  return (
    <div className="sd-shortcut-row" data-testid="shortcut-row" data-action={actionId}>
      <span className="sd-shortcut-label">{t(labelKey)}</span>
      <button
        type="button"
        className={`sd-key${capturing ? ' is-capturing' : ''}${text ? '' : ' is-empty'}`}
        data-testid="shortcut-key"
        aria-pressed={capturing}
        onClick={() => onCapture(actionId)}
      >
        {shown}
      </button>
      <button type="button" className="sd-button sd-button-small" data-testid="shortcut-clear" onClick={() => onClear(actionId)}>
        {t('common.clear')}
      </button>
      <button type="button" className="sd-button sd-button-small" data-testid="shortcut-reset" onClick={() => onReset(actionId)}>
        {t('common.reset')}
      </button>
    </div>
  );
}

export function ShortcutsTab({ isMac, capturing, error, onCapture, onClear, onReset }: ShortcutsTabProps) {
  const { t } = useTranslation();
  return (
    <div className="sd-section" data-testid="settings-shortcuts">
      <header className="sd-section-header">
        <h3>{t('settings.shortcuts.title')}</h3>
        <p>{t('settings.shortcuts.subtitle', { os: isMac ? t('settings.shortcuts.osMac') : t('settings.shortcuts.osOther') })}</p>
      </header>
      {error && (
        <div className="sd-error" role="alert" data-testid="shortcut-error">
          {error}
        </div>
      )}
      <div className="sd-shortcut-list">
        {LISTED_SHORTCUT_ACTIONS.map((action) => (
          <ShortcutRow
            key={action.id}
            actionId={action.id}
            labelKey={action.labelKey}
            capturing={capturing === action.id}
            onCapture={onCapture}
            onClear={onClear}
            onReset={onReset}
          />
        ))}
      </div>
    </div>
  );
}
