import { useTranslation } from 'react-i18next';
import type { ColumnWidthDensity, ColumnWidthMode, GridRenderMode } from '../shell/settings/settingsRecord.ts';
import { PAGE_SIZE_MAX, PAGE_SIZE_MIN } from './draft.ts';
import { FieldRow, Segmented } from './fields.tsx';
import type { DraftTabProps } from './GeneralTab.tsx';

export function GridTab({ draft, onChange, onSubmit }: DraftTabProps) {
  const { t } = useTranslation();
  const renderModes: { value: GridRenderMode; label: string }[] = [
    { value: 'canvas', label: t('settings.grid.renderCanvas') },
    { value: 'dom', label: t('settings.grid.renderDom') },
  ];
  const densities: { value: ColumnWidthDensity; label: string }[] = [
    { value: 'compact', label: t('settings.grid.densityCompact') },
    { value: 'standard', label: t('settings.grid.densityStandard') },
    { value: 'comfortable', label: t('settings.grid.densityComfortable') },
  ];
  const widthModes: { value: ColumnWidthMode; label: string }[] = [
    { value: 'fill', label: t('settings.grid.widthFill') },
    { value: 'content', label: t('settings.grid.widthContent') },
  ];
  return (
    <div className="sd-section" data-testid="settings-grid">
      <FieldRow label={t('settings.grid.pageSize')} htmlFor="sd-page-size">
        <input
          id="sd-page-size"
          data-testid="settings-page-size"
          type="number"
          min={PAGE_SIZE_MIN}
          max={PAGE_SIZE_MAX}
          step={1}
          value={draft.pageSize}
          onChange={(event) => onChange({ pageSize: event.target.value })}
          onKeyDown={(event) => {
            if (event.key !== 'Enter') return;
            event.preventDefault();
            onSubmit();
          }}
        />
      </FieldRow>
      <FieldRow label={t('settings.grid.renderMode')}>
        <Segmented label={t('settings.grid.renderMode')} value={draft.gridRenderMode} choices={renderModes} onChange={(gridRenderMode) => onChange({ gridRenderMode })} testId="settings-render-mode" />
      </FieldRow>
      <FieldRow label={t('settings.grid.density')}>
        <Segmented label={t('settings.grid.density')} value={draft.columnWidthDensity} choices={densities} onChange={(columnWidthDensity) => onChange({ columnWidthDensity })} testId="settings-density" />
      </FieldRow>
      <FieldRow label={t('settings.grid.widthMode')}>
        <Segmented label={t('settings.grid.widthMode')} value={draft.columnWidthMode} choices={widthModes} onChange={(columnWidthMode) => onChange({ columnWidthMode })} testId="settings-width-mode" />
      </FieldRow>
    </div>
  );
}
