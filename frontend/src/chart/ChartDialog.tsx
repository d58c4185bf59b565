// The chart dialog: axes and type on the left, the preview on the right.

import { useEffect, useLayoutEffect, useMemo, useRef, type Dispatch, type SetStateAction } from 'react';
import { useTranslation } from 'react-i18next';
import type { ChartRequest } from '../results/panel/types.ts';
import { AxisPickers } from './AxisPickers.tsx';
import { CartesianView } from './CartesianView.tsx';
import { chartRecords, chartRows, numericColumns, seriesData, xTexts } from './chartData.ts';
import { canGenerate, toggled, type ChartState, type ChartType } from './chartState.ts';
import { pieSlices } from './pie.ts';
import { PieView } from './PieView.tsx';
import { useSeriesColors } from './seriesColors.ts';
import './chart.css';

interface Props {
  request: ChartRequest;
  state: ChartState;
  setState: Dispatch<SetStateAction<ChartState>>;
  onClose(): void;
  /** Absent when the view cannot be re-run. */
  onRefresh?: () => void;
  executing: boolean;
}

const TYPES: { type: ChartType; label: 'chart.bar' | 'chart.line' | 'chart.pie'; tip: 'chart.barTooltip' | 'chart.lineTooltip' | 'chart.pieTooltip' }[] = [
  { type: 'bar', label: 'chart.bar', tip: 'chart.barTooltip' },
  { type: 'line', label: 'chart.line', tip: 'chart.lineTooltip' },
  { type: 'pie', label: 'chart.pie', tip: 'chart.pieTooltip' },
];

export default function ChartDialog({ request, state, setState, onClose, onRefresh, executing }: Props) {
  const { t, i18n } = useTranslation();
  const colors = useSeriesColors();
  const { result, displayOrder } = request;
  const columns = result.columns;
  const rows = useMemo(() => chartRows(result.rows, displayOrder), [result.rows, displayOrder]);
  const numeric = useMemo(() => numericColumns(columns, result.rows), [columns, result.rows]);
  const axes = { x: state.xAxisCol, y: state.yAxisCols };
  const records = useMemo(() => chartRecords(columns, rows, axes), [columns, rows, state.xAxisCol, state.yAxisCols]);
  const hiddenSeries = state.hiddenSeries.filter((name) => state.yAxisCols.includes(name));
  const xValues = useMemo(() => xTexts(columns, rows, state.xAxisCol), [columns, rows, state.xAxisCol]);
  const hiddenSlices = state.hiddenSlices.filter((name) => xValues.has(name));

  const update = (change: (current: ChartState) => ChartState) => setState(change);

  // The dialog takes the focus before it paints, so an Escape pressed as it appears closes it.
  const dialog = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (!dialog.current?.contains(document.activeElement)) dialog.current?.focus();
  }, []);

  // A chart on screen without a refresh time counts as refreshed now.
  useEffect(() => {
    if (state.generated && rows.length > 0 && state.lastRefresh === null) setState((s) => ({ ...s, lastRefresh: Date.now() }));
  }, [state.generated, rows.length, state.lastRefresh, setState]);

  const typeName = t(TYPES.find((entry) => entry.type === state.chartType)?.label ?? 'chart.line');
  let status = t('chart.ready');
  if (state.generated)
    status =
      state.lastRefresh === null
        ? t('chart.usingCurrentRows')
        : t('chart.lastRefresh', {
            time: new Date(state.lastRefresh).toLocaleTimeString(i18n.language, { hour: '2-digit', minute: '2-digit', second: '2-digit' }),
          });

  let body;
  if (rows.length === 0) body = <div className="chart-placeholder">{t('chart.zeroRows')}</div>;
  else if (!state.generated) body = <div className="chart-placeholder">{t('chart.emptyHint')}</div>;
  else if (state.chartType === 'pie')
    body = <PieView slices={pieSlices(records)} hidden={hiddenSlices} colors={colors} onToggle={(name) => update((s) => ({ ...s, hiddenSlices: toggled(hiddenSlices, name) }))} />;
  else
    body = (
      <CartesianView
        kind={state.chartType}
        data={seriesData(records)}
        series={state.yAxisCols}
        hidden={hiddenSeries}
        colors={colors}
        onToggle={(name) => update((s) => ({ ...s, hiddenSeries: toggled(hiddenSeries, name) }))}
      />
    );

  return (
    // No backdrop: the panel behind stays usable (its search redraws the chart).
    <div className="chart-layer">
      <div ref={dialog} tabIndex={-1} className="chart-dialog dialog-surface" role="dialog" aria-modal="true" aria-labelledby="chart-title" data-testid="chart-dialog" onKeyDown={(event) => event.key === 'Escape' && onClose()}>
        <header className="chart-head">
          <div>
            <h2 id="chart-title">{t('chart.title')}</h2>
            <p className="chart-muted">{t('chart.subtitle')}</p>
          </div>
          <button type="button" className="chart-close icon-button" aria-label={t('chart.close')} title={t('chart.close')} onClick={onClose}>
            <svg width="12" height="12" viewBox="0 0 12 12" aria-hidden="true">
              <path d="M2 2l8 8M10 2l-8 8" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" />
            </svg>
          </button>
        </header>
        <div className="chart-main">
          <aside className="chart-settings">
            <div>
              <h3>{t('chart.settings')}</h3>
              <p className="chart-muted">{t('chart.settingsHint')}</p>
            </div>
            <div className="chart-chips">
              <span className="chart-chip">{t('chart.rowsChip', { count: rows.length })}</span>
              <span className="chart-chip">{t('chart.columnsChip', { count: columns.length })}</span>
              <span className="chart-chip">{t('chart.numericChip', { count: numeric.length })}</span>
            </div>
            <AxisPickers columns={columns} numeric={numeric} state={state} update={update} />
            <div className="chart-field">
              <span className="chart-label">{t('chart.type')}</span>
              <div className="chart-types">
                {TYPES.map((entry) => (
                  <button
                    key={entry.type}
                    type="button"
                    className={state.chartType === entry.type ? 'active' : undefined}
                    aria-pressed={state.chartType === entry.type}
                    title={t(entry.tip)}
                    data-testid={`chart-type-${entry.type}`}
                    onClick={() => update((s) => ({ ...s, chartType: entry.type, generated: false }))}
                  >
                    {t(entry.label)}
                  </button>
                ))}
              </div>
            </div>
            <button
              type="button"
              className="primary chart-generate"
              data-testid="chart-generate"
              disabled={!canGenerate(state, rows.length)}
              onClick={() => update((s) => ({ ...s, generated: true, lastRefresh: s.lastRefresh ?? Date.now() }))}
            >
              {t('chart.generate')}
            </button>
          </aside>
          <section className="chart-preview">
            <div className="chart-preview-head">
              <div>
                <h3>{t('chart.preview')}</h3>
                <div className="chart-muted">
                  {t('chart.previewLine', { type: typeName, xAxis: state.xAxisCol || t('chart.selectX'), count: state.yAxisCols.length })}
                </div>
                <div className="chart-muted" data-testid="chart-status">
                  {status}
                </div>
                {state.refreshError && (
                  <div className="chart-error" role="alert">
                    {state.refreshError}
                  </div>
                )}
              </div>
              {onRefresh && (
                <button type="button" className="chart-refresh" title={t('chart.refreshTooltip')} disabled={state.refreshing || executing} onClick={onRefresh}>
                  <svg className={state.refreshing ? 'spinning' : undefined} width="12" height="12" viewBox="0 0 16 16" aria-hidden="true">
                    <path d="M13.5 8A5.5 5.5 0 1 1 11.9 4.1M13.5 2.5v3h-3" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" />
                  </svg>
                  {state.refreshing ? t('chart.refreshing') : t('chart.refresh')}
                </button>
              )}
            </div>
            <div className="chart-body">{body}</div>
          </section>
        </div>
      </div>
    </div>
  );
}
