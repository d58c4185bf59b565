// What every result view (a console's result tab, a table tab) hands the panel beyond its own
// fields: the history-writing runner, the chart and the export. One place, so the two views
// cannot drift apart.

import type { ReactNode } from 'react';
import { useChartDialog } from '../chart/useChartDialog.tsx';
import { runQuery } from '../console/run/runners.ts';
import { exportResult, resultViewExportKey, useIsExporting } from '../transfer/entry.ts';
import type { ResultsPanelProps, ResultView } from './panel/types.ts';

type EntryPointProps = Pick<ResultsPanelProps, 'runQuery' | 'onChart' | 'onChartRows' | 'chartOpen' | 'onExport' | 'isExporting'>;

export function useViewEntryPoints(
  projectId: string,
  view: ResultView | null,
  refresh: (() => Promise<void>) | undefined,
): { panelProps: EntryPointProps; dialog: ReactNode } {
  const chart = useChartDialog(view, refresh);
  const isExporting = useIsExporting(resultViewExportKey(projectId, view?.id ?? ''));
  return {
    panelProps: {
      runQuery: (sql) => runQuery(projectId, sql),
      onChart: chart.onChart,
      onChartRows: chart.onChartRows,
      chartOpen: chart.chartOpen,
      onExport: exportResult,
      isExporting,
    },
    dialog: chart.dialog,
  };
}
