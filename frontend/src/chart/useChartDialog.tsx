// Chart wiring for a view that hosts a results panel: the props for the panel's Chart button
// and the dialog itself (its code, with the charting library, loads on first opening).

import { lazy, Suspense, useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { i18next } from '../i18n/index.ts';
import type { ChartRequest, ResultView } from '../results/panel/types.ts';
import { numericColumns } from './chartData.ts';
import { INITIAL_CHART_STATE, withNewResult, type ChartState } from './chartState.ts';

const ChartDialog = lazy(() => import('./ChartDialog.tsx'));

export interface ChartHookResult {
  chartOpen: boolean;
  onChart(request: ChartRequest): void;
  onChartRows(request: ChartRequest): void;
  dialog: ReactNode;
}

/** `refresh` re-runs the view's query and settles when its result is in. */
export function useChartDialog(view: ResultView | null, refresh?: () => Promise<void>): ChartHookResult {
  const [open, setOpen] = useState(false);
  const [request, setRequest] = useState<ChartRequest | null>(null);
  const [state, setState] = useState<ChartState>(INITIAL_CHART_STATE);
  const applyingRefresh = useRef(false);

  const result = request?.result ?? null;
  // Defaults follow every new result; a result brought by the dialog's own refresh keeps the choices.
  useEffect(() => {
    if (!result) return;
    const numeric = numericColumns(result.columns, result.rows);
    setState((current) => withNewResult(current, result.columns, numeric, applyingRefresh.current));
  }, [result]);

  // The panel lost its view (its result tab closed): nothing left to draw from.
  const viewId = view?.id;
  useEffect(() => {
    if (!viewId) setOpen(false);
  }, [viewId]);

  const onChart = useCallback(
    (next: ChartRequest) => {
      if (open) {
        setOpen(false);
        setState((current) => ({ ...current, generated: false, xMenuOpen: false, yMenuOpen: false }));
        return;
      }
      setRequest(next);
      setOpen(true);
    },
    [open],
  );

  const onChartRows = useCallback((next: ChartRequest) => setRequest(next), []);

  const runRefresh = useCallback(async () => {
    if (!refresh || view?.isExecuting || state.refreshing) return;
    applyingRefresh.current = true;
    setState((current) => ({ ...current, refreshing: true, refreshError: null }));
    try {
      await refresh();
      setState((current) => ({ ...current, lastRefresh: Date.now() }));
    } catch (error) {
      applyingRefresh.current = false;
      const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
      setState((current) => ({ ...current, refreshError: message || i18next.t('common.unknownError') }));
    } finally {
      setState((current) => ({ ...current, refreshing: false }));
      requestAnimationFrame(() => {
        applyingRefresh.current = false;
      });
    }
  }, [refresh, view?.isExecuting, state.refreshing]);

  const dialog =
    open && request ? (
      <Suspense fallback={null}>
        <ChartDialog
          request={request}
          state={state}
          setState={setState}
          onClose={() => onChart(request)}
          onRefresh={refresh ? () => void runRefresh() : undefined}
          executing={!!view?.isExecuting}
        />
      </Suspense>
    ) : null;

  return { chartOpen: open, onChart, onChartRows, dialog };
}
