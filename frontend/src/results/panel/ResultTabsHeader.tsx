// The strip of console result tabs above the grid, with the minimise toggle.

import { useTranslation } from 'react-i18next';
import type { ResultTabsStrip } from './types.ts';

export function ResultTabsHeader({ strip }: { strip: ResultTabsStrip }) {
  const { t } = useTranslation();
  const style = strip.accentColor ? ({ '--results-accent': strip.accentColor } as React.CSSProperties) : undefined;
  return (
    <div className="results-tabs" style={style} data-testid="results-tabs">
      <div className="results-tabs-list" role="tablist">
        {strip.tabs.length === 0 && <span className="results-tabs-title">{t('dataResult.results')}</span>}
        {strip.tabs.map((tab) => (
          <div
            key={tab.id}
            role="tab"
            tabIndex={0}
            aria-selected={tab.id === strip.activeId}
            className={`results-tab${tab.id === strip.activeId ? ' active' : ''}`}
            title={tab.name}
            data-testid="results-tab"
            onClick={() => strip.onActivate(tab.id)}
            onKeyDown={(e) => {
              if (e.key === 'Enter' || e.key === ' ') {
                e.preventDefault();
                strip.onActivate(tab.id);
              }
            }}
            onContextMenu={(e) => {
              e.preventDefault();
              strip.onActivate(tab.id);
              strip.onContextMenu?.(tab.id, e.clientX, e.clientY);
            }}
          >
            <span className="results-tab-icon">{'\u25A6'}</span>
            <span className="results-tab-name">{tab.name}</span>
            {tab.isExecuting && <span className="results-spinner small" />}
            <button
              type="button"
              className="results-tab-close"
              aria-label={t('dataResult.closeResultTab')}
              onClick={(e) => {
                e.stopPropagation();
                strip.onClose(tab.id);
              }}
            >
              {'\u00D7'}
            </button>
          </div>
        ))}
      </div>
      <button
        type="button"
        className="results-icon-button results-minimize"
        data-testid="results-minimize"
        title={strip.minimized ? t('dataResult.restore') : t('dataResult.minimize')}
        aria-label={strip.minimized ? t('dataResult.restore') : t('dataResult.minimize')}
        onClick={strip.onToggleMinimized}
      >
        {strip.minimized ? '\u25B4' : '\u25BE'}
      </button>
    </div>
  );
}
