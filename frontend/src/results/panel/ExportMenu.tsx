// The export button and its menu: whole result as CSV or JSON, or only the selected rows.

import { useTranslation } from 'react-i18next';
import { usePopover } from './usePopover.ts';

interface ExportMenuProps {
  disabled: boolean;
  exporting: boolean;
  selectedCount: number;
  onExport(format: 'csv' | 'json', selectedOnly: boolean): void;
}

export function ExportMenu({ disabled, exporting, selectedCount, onExport }: ExportMenuProps) {
  const { t } = useTranslation();
  const popover = usePopover();
  const choose = (format: 'csv' | 'json', selectedOnly: boolean) => {
    popover.close();
    onExport(format, selectedOnly);
  };
  return (
    <>
      <button
        ref={popover.trigger}
        type="button"
        className="results-tool"
        data-testid="results-export"
        title={t('dataResult.exportTooltip')}
        disabled={disabled || exporting}
        onClick={() => (popover.open ? popover.close() : popover.openAbove((rect) => rect.right - 120))}
      >
        {exporting ? t('dataResult.exporting') : t('dataResult.export')}
      </button>
      {popover.open && (
        <div ref={popover.menu} className="results-popover results-menu" style={popover.style} role="menu">
          <button type="button" role="menuitem" onClick={() => choose('csv', false)}>
            {t('dataResult.exportCsv')}
          </button>
          <button type="button" role="menuitem" onClick={() => choose('json', false)}>
            {t('dataResult.exportJson')}
          </button>
          {selectedCount > 0 && (
            <>
              <div className="results-menu-separator" />
              <button type="button" role="menuitem" onClick={() => choose('csv', true)}>
                {t('dataResult.exportSelectedCsv', { count: selectedCount })}
              </button>
              <button type="button" role="menuitem" onClick={() => choose('json', true)}>
                {t('dataResult.exportSelectedJson', { count: selectedCount })}
              </button>
            </>
          )}
        </div>
      )}
    </>
  );
}
