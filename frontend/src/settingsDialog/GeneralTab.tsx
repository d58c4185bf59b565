import { useTranslation } from 'react-i18next';
import { LANGUAGES, isSupportedLanguage } from '../i18n/languages.ts';
import { UI_FONT_CHOICES } from '../shell/theme/fonts.ts';
import { PALETTES, type ThemeMode } from '../shell/theme/palettes.ts';
import type { SettingsDraft } from './draft.ts';
import { UI_SCALE_MAX, UI_SCALE_MIN, UI_SCALE_STEP } from './draft.ts';
import { FieldRow, Segmented } from './fields.tsx';
import { FontSelect } from './FontSelect.tsx';
import { PRODUCT_WEBSITE } from './productInfo.ts';
import { useUpdateStore } from './updateStore.ts';

export interface DraftTabProps {
  draft: SettingsDraft;
  onChange: (patch: Partial<SettingsDraft>) => void;
  onSubmit: () => void;
}

export function GeneralTab({ draft, onChange }: DraftTabProps) {
  const { t } = useTranslation();
  const openDownloadPage = useUpdateStore((state) => state.openDownloadPage);
  const modes: { value: ThemeMode; label: string }[] = [
    { value: 'light', label: t('settings.general.themeLight') },
    { value: 'dark', label: t('settings.general.themeDark') },
    { value: 'system', label: t('settings.general.themeSystem') },
  ];
  const groups = [
    { id: 'product', title: t('settings.general.themePaletteProduct') },
    { id: 'matchIde', title: t('settings.general.themePaletteMatchIde') },
  ] as const;

  return (
    <div className="sd-section" data-testid="settings-general">
      <FieldRow label={t('settings.general.language')} htmlFor="sd-language">
        <select
          id="sd-language"
          data-testid="settings-language"
          value={draft.locale}
          onChange={(event) => isSupportedLanguage(event.target.value) && onChange({ locale: event.target.value })}
        >
          {LANGUAGES.map((language) => (
            <option key={language.code} value={language.code}>
              {`${language.flag} ${language.label}`}
            </option>
          ))}
        </select>
      </FieldRow>
      <FieldRow label={t('settings.general.appearance')}>
        <Segmented label={t('settings.general.appearance')} value={draft.themeMode} choices={modes} onChange={(themeMode) => onChange({ themeMode })} testId="settings-theme-mode" />
      </FieldRow>
      <FieldRow label={t('settings.general.themePalette')}>
        <div className="sd-palettes" data-testid="settings-palette">
          {groups.map((group) => (
            <div key={group.id} className="sd-palette-group" role="radiogroup" aria-label={group.title}>
              <span className="sd-palette-group-title">{group.title}</span>
              <div className="sd-palette-options">
                {PALETTES.filter((palette) => palette.group === group.id).map((palette) => (
                  <button
                    key={palette.id}
                    type="button"
                    role="radio"
                    aria-checked={draft.themePalette === palette.id}
                    className={`sd-palette${draft.themePalette === palette.id ? ' is-active' : ''}`}
                    data-value={palette.id}
                    onClick={() => onChange({ themePalette: palette.id })}
                  >
                    <span className="sd-swatch" style={{ background: palette.previewColour }} aria-hidden="true" />
                    {t(palette.labelKey)}
                  </button>
                ))}
              </div>
            </div>
          ))}
        </div>
      </FieldRow>
      <FieldRow label={t('settings.general.uiFont')} htmlFor="sd-ui-font">
        <FontSelect id="sd-ui-font" testId="settings-ui-font" choices={UI_FONT_CHOICES} value={draft.uiFontFamily} onChange={(uiFontFamily) => onChange({ uiFontFamily })} />
      </FieldRow>
      <FieldRow label={t('settings.general.uiScale')} htmlFor="sd-ui-scale">
        <input
          id="sd-ui-scale"
          data-testid="settings-ui-scale"
          type="number"
          min={UI_SCALE_MIN}
          max={UI_SCALE_MAX}
          step={UI_SCALE_STEP}
          value={draft.uiScale}
          onChange={(event) => onChange({ uiScale: event.target.value })}
        />
      </FieldRow>
      <FieldRow label={t('settings.general.reopenProjects')} hint={t('settings.general.reopenProjectsHint')} htmlFor="sd-reopen-projects">
        <input
          id="sd-reopen-projects"
          data-testid="settings-reopen-projects"
          type="checkbox"
          checked={draft.reopenProjectsOnStart}
          onChange={(event) => onChange({ reopenProjectsOnStart: event.target.checked })}
        />
      </FieldRow>
      {PRODUCT_WEBSITE && (
        <FieldRow label={t('settings.general.downloadUpdates')}>
          <button type="button" className="sd-button" data-testid="settings-open-download-page" onClick={() => void openDownloadPage()}>
            {t('settings.general.openDownloadPage')}
          </button>
        </FieldRow>
      )}
    </div>
  );
}
