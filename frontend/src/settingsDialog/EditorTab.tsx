import { useTranslation } from 'react-i18next';
import { EDITOR_FONT_CHOICES } from '../shell/theme/fonts.ts';
import { EDITOR_THEME_IDS, EDITOR_THEME_LABEL_KEYS, isEditorThemeId } from '../shell/theme/editorThemes.ts';
import { FONT_SIZE_MAX, FONT_SIZE_MIN } from './draft.ts';
import { FieldRow } from './fields.tsx';
import { FontSelect } from './FontSelect.tsx';
import type { DraftTabProps } from './GeneralTab.tsx';

export function EditorTab({ draft, onChange }: DraftTabProps) {
  const { t } = useTranslation();
  return (
    <div className="sd-section" data-testid="settings-editor">
      <FieldRow label={t('settings.editor.theme')} htmlFor="sd-editor-theme">
        <select
          id="sd-editor-theme"
          data-testid="settings-editor-theme"
          value={draft.editorTheme}
          onChange={(event) => isEditorThemeId(event.target.value) && onChange({ editorTheme: event.target.value })}
        >
          {EDITOR_THEME_IDS.map((id) => (
            <option key={id} value={id}>
              {t(EDITOR_THEME_LABEL_KEYS[id])}
            </option>
          ))}
        </select>
      </FieldRow>
      <FieldRow label={t('settings.editor.font')} htmlFor="sd-editor-font">
        <FontSelect id="sd-editor-font" testId="settings-editor-font" choices={EDITOR_FONT_CHOICES} value={draft.editorFontFamily} onChange={(editorFontFamily) => onChange({ editorFontFamily })} />
      </FieldRow>
      <FieldRow label={t('settings.editor.fontSize')} htmlFor="sd-editor-font-size">
        <input
          id="sd-editor-font-size"
          data-testid="settings-editor-font-size"
          type="number"
          min={FONT_SIZE_MIN}
          max={FONT_SIZE_MAX}
          step={1}
          value={draft.editorFontSize}
          onChange={(event) => onChange({ editorFontSize: event.target.value })}
        />
      </FieldRow>
    </div>
  );
}
