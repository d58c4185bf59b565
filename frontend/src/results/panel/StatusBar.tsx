// Status line: beacon and status text, search filter count, warning, selection statistics, toolbar.

import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { formatStatistic, type SelectionStatistics } from './statistics.ts';

interface StatusBarProps {
  status: string;
  isError: boolean;
  isExecuting: boolean;
  warning: string;
  filtered: { filtered: number; total: number } | null;
  stats: SelectionStatistics | null;
  children: ReactNode;
}

const FLASH_MS = 300;

export function StatusBar({ status, isError, isExecuting, warning, filtered, stats, children }: StatusBarProps) {
  const { t, i18n } = useTranslation();
  const [flash, setFlash] = useState(false);
  const wasExecuting = useRef(isExecuting);
  useEffect(() => {
    if (wasExecuting.current && !isExecuting) {
      setFlash(true);
      const timer = setTimeout(() => setFlash(false), FLASH_MS);
      wasExecuting.current = isExecuting;
      return () => clearTimeout(timer);
    }
    wasExecuting.current = isExecuting;
    return undefined;
  }, [isExecuting]);

  const state = isError ? 'error' : warning ? 'warning' : 'success';
  const classes = ['results-status', `status-${state}`, isExecuting ? 'status-executing' : '', flash ? 'status-flash' : ''].filter(Boolean).join(' ');
  let statsView: ReactNode = null;
  if (stats && stats.cellCount > 0) {
    const f = (v: number | null) => formatStatistic(v, i18n.language);
    const tip = [
      t('dataResult.statSumTip', { value: f(stats.sum) }),
      t('dataResult.statAvgTip', { value: f(stats.average) }),
      t('dataResult.statMinTip', { value: f(stats.min) }),
      t('dataResult.statMaxTip', { value: f(stats.max) }),
      t('dataResult.statCellsTip', { count: stats.cellCount }),
    ].join(' \u00B7 ');
    const chip = (label: string, value: string, id: string) => (
      <span className="results-stat" data-stat={id}>
        <span className="results-stat-label">{label}</span>
        <span className="results-stat-value">{value}</span>
      </span>
    );
    statsView = (
      <span className="results-stats" title={tip} data-testid="results-stats">
        {chip(t('dataResult.statSum'), f(stats.sum), 'sum')}
        {chip(t('dataResult.statAvg'), f(stats.average), 'avg')}
        {chip(t('dataResult.statMin'), f(stats.min), 'min')}
        {chip(t('dataResult.statMax'), f(stats.max), 'max')}
        {chip(t('dataResult.statCells'), String(stats.cellCount), 'cells')}
      </span>
    );
  }
  return (
    <div className={classes} data-testid="results-status">
      <span className="results-beacon" />
      <span className="results-status-text" title={status || t('dataResult.ready')}>
        {status || t('dataResult.ready')}
      </span>
      {filtered && <span className="results-filtered">{t('dataResult.filtered', filtered)}</span>}
      {warning && (
        <span className="results-warning" title={warning}>
          {warning}
        </span>
      )}
      {statsView}
      <span className="results-toolbar">{children}</span>
    </div>
  );
}
