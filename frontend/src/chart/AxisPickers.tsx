import { useTranslation } from 'react-i18next';
import type { ChartState } from './chartState.ts';
import { toggleY } from './chartState.ts';

interface Props {
  columns: string[];
  numeric: string[];
  state: ChartState;
  update(change: (state: ChartState) => ChartState): void;
}

function Caret() {
  return (
    <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
      <path d="M2 3.5l3 3 3-3" fill="none" stroke="currentColor" strokeWidth="1.4" />
    </svg>
  );
}

export function AxisPickers({ columns, numeric, state, update }: Props) {
  const { t } = useTranslation();
  const chooseX = (column: string) => update((s) => ({ ...s, xAxisCol: column, xMenuOpen: false, yMenuOpen: false, generated: false }));
  return (
    <>
      <div className="chart-field">
        <span className="chart-label">{t('chart.xAxis')}</span>
        <button type="button" className="chart-select" data-testid="chart-x" aria-expanded={state.xMenuOpen} onClick={() => update((s) => ({ ...s, xMenuOpen: !s.xMenuOpen, yMenuOpen: false }))}>
          <span>{state.xAxisCol || t('chart.select')}</span>
          <Caret />
        </button>
        {state.xMenuOpen && (
          <div className="chart-menu" role="listbox">
            <button type="button" role="option" aria-selected={state.xAxisCol === ''} onClick={() => chooseX('')}>
              {t('chart.select')}
            </button>
            {columns.map((column) => (
              <button key={column} type="button" role="option" aria-selected={state.xAxisCol === column} onClick={() => chooseX(column)}>
                {column}
              </button>
            ))}
          </div>
        )}
      </div>
      <div className="chart-field">
        <span className="chart-label">{t('chart.yAxis')}</span>
        <button type="button" className="chart-select" data-testid="chart-y" aria-expanded={state.yMenuOpen} onClick={() => update((s) => ({ ...s, yMenuOpen: !s.yMenuOpen, xMenuOpen: false }))}>
          <span>{state.yAxisCols.length > 0 ? t('chart.columnsSelected', { count: state.yAxisCols.length }) : t('chart.select')}</span>
          <Caret />
        </button>
        {state.yMenuOpen && (
          <div className="chart-menu">
            {numeric.length === 0 ? (
              <div className="chart-muted">{t('chart.noNumericColumns')}</div>
            ) : (
              numeric.map((column) => (
                <label key={column} className="chart-check">
                  <input type="checkbox" checked={state.yAxisCols.includes(column)} onChange={() => update((s) => toggleY(s, column))} />
                  {column}
                </label>
              ))
            )}
          </div>
        )}
        <span className="chart-muted">{numeric.length > 0 ? t('chart.numericChip', { count: numeric.length }) : t('chart.noNumericInResult')}</span>
      </div>
    </>
  );
}
