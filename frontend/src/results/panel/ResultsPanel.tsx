// The results panel: the frame around the data grid of a console result tab or a table tab.
//
// Props (see ./types.ts for the full documentation of each):
//   projectId     project (= session = connection) id; selection and dialogs are per project
//   kind          'console' | 'table'
//   view          the result view record to read (null: no active result tab)
//   onPatch       writes fields of that record (limit, totalRows, isLoadingTotalRows, sort,
//                 hiddenColumnIndexes, isError, status)
//   aboveGrid     slot between the result tabs strip and the status bar (the table's WHERE bar)
//   resultTabs    console result tabs strip
//   onRefresh, onSort, sortOf, onApplyLimit, exportQuery, countQuery, runQuery
//   onRowContextMenu / onCellContextMenu   grid right clicks, with row, cell, display order and columns
//   onChart, chartOpen, onExport, isExporting   chart and export entry points (absent = disabled)
//   onChartRows   while the chart is open, the rows it draws (after search and sort)

import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { DBService } from '../../bridge/methods.ts';
import { lastStatementWithoutLimit, normalizeRowLimit } from '../../console/statements/index.ts';
import { useSettingsStore } from '../../shell/settings/settingsStore.ts';
import { alert } from '../../ui/dialogQueue.ts';
import { showToast } from '../../ui/toast.ts';
import { DataGrid } from '../grid/DataGrid.tsx';
import type { GridHit } from '../grid/metrics.ts';
import { useDisplayColumns } from '../grid/useDisplayColumns.ts';
import { normalizeRange } from '../selection/selectionModel.ts';
import { selectionStores, useViewSelection } from '../selection/selectionStore.ts';
import { copyToClipboard } from './clipboard.ts';
import { ColumnChooser } from './ColumnChooser.tsx';
import { consoleCountQuery, tableCountQuery } from './countQuery.ts';
import { resultDialogStores, rowDataRequest } from './dialogStore.ts';
import { computeDisplayOrder } from './displayOrder.ts';
import { ExportMenu } from './ExportMenu.tsx';
import { LimitInput } from './LimitInput.tsx';
import { ReadyCard, UnboundState, ViewState } from './PanelStates.tsx';
import { ResultTabsHeader } from './ResultTabsHeader.tsx';
import { countKey, runRowCount } from './rowCount.ts';
import { selectionStatistics } from './statistics.ts';
import { StatusBar } from './StatusBar.tsx';
import { isTruncatedPreview } from './truncated.ts';
import type { GridMenuRequest, ResultsPanelProps, ResultView, SortDirection } from './types.ts';
import { useDialogHost } from './useDialogHost.ts';
import { useModCopy } from './useModCopy.ts';
import './panel.css';
import { errorText } from '../../ui/errorText.ts';

export type * from './types.ts';

const ResultDialogs = lazy(() => import('./ResultDialogs.tsx'));
const CHART_ROW_LIMIT = 50;

function detailsRecord(details: unknown): Record<string, string> | undefined {
  if (!details || typeof details !== 'object' || Array.isArray(details)) return undefined;
  const out: Record<string, string> = {};
  for (const [key, value] of Object.entries(details)) if (typeof value === 'string') out[key] = value;
  return out;
}

export function ResultsPanel(props: ResultsPanelProps) {
  const ownsDialogs = useDialogHost(props.projectId);
  const minimized = props.resultTabs?.minimized ?? false;
  let body;
  if (props.view) body = <ResultViewBody key={props.view.id} {...props} view={props.view} />;
  else if (props.kind === 'console' && (props.resultTabs?.tabs.length ?? 0) > 0) body = <UnboundState />;
  else body = <ReadyCard />;
  return (
    <div className={`results-panel${minimized ? ' minimized' : ''}`} data-testid="results-panel">
      {props.resultTabs && <ResultTabsHeader strip={props.resultTabs} />}
      {!minimized && props.aboveGrid}
      {!minimized && body}
      {ownsDialogs && (
        <Suspense fallback={null}>
          <ResultDialogs projectId={props.projectId} runQuery={props.runQuery} />
        </Suspense>
      )}
    </div>
  );
}

function ResultViewBody(props: ResultsPanelProps & { view: ResultView }) {
  const { view, kind, projectId, onPatch } = props;
  const { t, i18n } = useTranslation();
  const rootRef = useRef<HTMLDivElement>(null);
  const gridRenderMode = useSettingsStore((s) => s.gridRenderMode);
  const defaultLimit = useSettingsStore((s) => s.defaultDisplayLimit);
  const [searchText, setSearchText] = useState('');
  const [summaryOpen, setSummaryOpen] = useState(false);
  const result = view.result ?? null;
  const hidden = view.hiddenColumnIndexes;
  const columns = useDisplayColumns(view.id, result?.columns, hidden);
  const displayColumnIndexes = useMemo(() => columns.map((c) => c.sourceIndex), [columns]);
  const selection = useViewSelection(projectId, view.id);
  const store = selectionStores.get(projectId);

  const displayOrder = useMemo(
    () =>
      result
        ? computeDisplayOrder({
            columns: result.columns,
            rows: result.rows,
            clientSort: kind === 'console',
            sortColumn: view.sortColumn,
            sortDirection: view.sortDirection,
            searchText,
            displayedSourceIndexes: displayColumnIndexes,
          })
        : [],
    [result, kind, view.sortColumn, view.sortDirection, searchText, displayColumnIndexes],
  );

  const range = normalizeRange(selection.selectedCellRange);
  const stats = useMemo(
    () => (result && range ? selectionStatistics(result.rows, range, displayColumnIndexes) : null),
    [result, range?.minRow, range?.maxRow, range?.minCol, range?.maxCol, displayColumnIndexes],
  );

  // ---- sorting ----
  const sortOf = useCallback(
    (name: string): SortDirection | null => {
      if (props.sortOf) return props.sortOf(name);
      return view.sortColumn === name && (view.sortDirection === 'asc' || view.sortDirection === 'desc') ? view.sortDirection : null;
    },
    [props.sortOf, view.sortColumn, view.sortDirection],
  );
  const clientSort = (name: string, direction: SortDirection | null) =>
    onPatch(direction ? { sortColumn: name, sortDirection: direction } : { sortColumn: '', sortDirection: '' });
  const sortHandler = props.onSort ?? (kind === 'console' ? clientSort : undefined);
  const onSort = sortHandler
    ? (name: string, direction: SortDirection | null) => {
        const state = store.getState();
        state.setSelection(view.id, { ...state.selectionOf(view.id), selectedRows: new Set(), selectedCellRange: null });
        sortHandler(name, direction);
      }
    : undefined;

  // ---- export and count queries ----
  const exportQuery = props.exportQuery ?? (kind === 'console' ? (lastStatementWithoutLimit(view.resultQuery ?? view.query ?? '') ?? view.query ?? '') : '');
  const countQuery =
    props.countQuery !== undefined
      ? props.countQuery
      : kind === 'console'
        ? consoleCountQuery(exportQuery)
        : view.dbName && view.tableName
          ? tableCountQuery(view.dbName, view.tableName, '')
          : null;
  const run = props.runQuery ?? ((sql: string) => DBService.ExecuteQuery(projectId, sql));

  const countRows = () => {
    if (!countQuery) return;
    void runRowCount(countKey(kind, view.id), countQuery, run, onPatch, { failed: (message) => t('dataResult.countFailed', { message }) });
  };

  // ---- Mod+C ----
  const copySelection = useCallback(() => {
    const state = store.getState();
    if (!result || !state.getEffectiveCellRange(view.id)) return false;
    const text = state.getSelectedCellsText(view.id, result.rows);
    copyToClipboard(text).then(
      () => showToast(t('dataResult.copied'), 2000),
      (error: unknown) => showToast(t('dataResult.copyFailed', { message: errorText(error) }), 5000),
    );
    return true;
  }, [store, result, view.id, t]);
  useModCopy(rootRef, copySelection);

  // ---- grid callbacks ----
  const dialogs = resultDialogStores.get(projectId);
  const openCellDetails = (rowIndex: number, sourceIndex: number, name: string) => {
    if (!result) return;
    const row = result.rows[rowIndex] ?? [];
    const value = row[sourceIndex] ?? null;
    const cell = {
      value,
      column: name,
      previewTruncated: isTruncatedPreview(value),
      connectionId: projectId,
      ...(kind === 'table' && view.dbName && view.tableName
        ? { dbName: view.dbName, tableName: view.tableName, columns: [...result.columns], rowValues: [...row], primaryKeyColumns: view.primaryKeyColumns ?? [] }
        : {}),
    };
    dialogs.getState().setCellViewMode('raw');
    dialogs.getState().setSelectedCell(cell);
  };
  const openRowData = (rowIndex: number, displayRowNumber: number) => {
    if (!result) return;
    const row = result.rows[rowIndex];
    if (!row) return;
    dialogs.getState().openRowData(rowDataRequest(result.columns, row, displayColumnIndexes, displayRowNumber, result.columnTypes));
  };
  const onContextMenu = (hit: GridHit, x: number, y: number) => {
    const request: GridMenuRequest = {
      x,
      y,
      viewId: view.id,
      view,
      rowIndex: hit.rowIndex,
      displayRowNumber: hit.displayRowNumber,
      displayColumn: hit.column?.position ?? null,
      sourceColumn: hit.column?.sourceIndex ?? null,
      columnName: hit.column?.name ?? null,
      displayColumnIndexes,
      displayOrder,
    };
    if (view.tableName) props.onRowContextMenu?.(request);
    else if (hit.column) props.onCellContextMenu?.(request);
  };

  // ---- toolbar ----
  const hasColumns = !!result && result.columns.length > 0;
  const busy = !!view.isExecuting;
  const openChart = () => {
    if (!result || !props.onChart) return;
    if (!props.chartOpen && result.rows.length > CHART_ROW_LIMIT) {
      void alert({
        title: t('dataResult.chartTooManyRowsTitle'),
        subtitle: t('dataResult.chartTooManyRowsSubtitle'),
        message: t('dataResult.chartTooManyRows'),
        kind: 'warning',
      });
      return;
    }
    props.onChart({ view, result, displayColumnIndexes, displayOrder });
  };
  const { chartOpen, onChartRows } = props;
  useEffect(() => {
    if (chartOpen && result) onChartRows?.({ view, result, displayColumnIndexes, displayOrder });
  }, [chartOpen, onChartRows, result, displayColumnIndexes, displayOrder]);
  const startExport = (format: 'csv' | 'json', selectedOnly: boolean) => {
    if (!result || !props.onExport) return;
    props.onExport({
      key: `result:${projectId}:${view.id}`,
      fileBaseName: view.tableName || view.name || 'export',
      connectionId: projectId,
      query: view.resultQuery || view.query || exportQuery,
      result,
      format,
      ...(selectedOnly ? { selectedRowIndexes: [...selection.selectedRows].sort((a, b) => a - b) } : {}),
    });
  };
  const limitShown = !!props.onApplyLimit;
  const totalLabel = view.isLoadingTotalRows
    ? t('dataResult.counting')
    : typeof view.totalRows === 'number'
      ? t('dataResult.total', { count: view.totalRows.toLocaleString(i18n.language) as unknown as number })
      : t('dataResult.showTotal');

  const toolbar = (
    <>
      {limitShown && (
        <LimitInput
          value={view.limit}
          defaultLimit={defaultLimit}
          onChange={(limit) => onPatch(kind === 'console' ? { limit, totalRows: null } : { limit })}
          onApply={(limit) => props.onApplyLimit?.(kind === 'console' ? normalizeRowLimit(limit) : limit)}
        />
      )}
      {countQuery && (
        <button
          type="button"
          className="results-tool"
          data-testid="results-count"
          title={t('dataResult.countTooltip')}
          disabled={!!view.isLoadingTotalRows || busy}
          onClick={countRows}
        >
          {totalLabel}
        </button>
      )}
      <span className="results-search">
        <input
          type="text"
          data-testid="results-search"
          placeholder={t('dataResult.searchPlaceholder')}
          value={searchText}
          onChange={(e) => setSearchText(e.target.value)}
        />
        {searchText && (
          <button type="button" className="results-search-clear" title={t('dataResult.clearSearch')} aria-label={t('dataResult.clearSearch')} onClick={() => setSearchText('')}>
            {'\u00D7'}
          </button>
        )}
      </span>
      {hasColumns && view.runSummary && view.runSummary.length > 0 && (
        <button
          type="button"
          className={`results-tool${summaryOpen ? ' active' : ''}`}
          data-testid="results-summary-toggle"
          aria-pressed={summaryOpen}
          onClick={() => setSummaryOpen(!summaryOpen)}
        >
          {t('dataResult.runSummary', { count: view.runSummary.length })}
        </button>
      )}
      {hasColumns && (
        <ColumnChooser columns={result.columns} hidden={hidden ?? []} onChange={(indexes) => onPatch({ hiddenColumnIndexes: indexes })} />
      )}
      <button
        type="button"
        className={`results-tool${busy ? ' spinning' : ''}`}
        data-testid="results-refresh"
        title={t('dataResult.refreshTooltip')}
        disabled={busy || !props.onRefresh}
        onClick={() => props.onRefresh?.()}
      >
        <span className="results-refresh-icon">{'\u21BB'}</span> {t('dataResult.refresh')}
      </button>
      {hasColumns && (
        <button type="button" className="results-tool" data-testid="results-chart" title={t('dataResult.chartTooltip')} disabled={!props.onChart} onClick={openChart}>
          {t('dataResult.chart')}
        </button>
      )}
      {hasColumns && (
        <ExportMenu disabled={!props.onExport} exporting={!!props.isExporting} selectedCount={selection.selectedRows.size} onExport={startExport} />
      )}
    </>
  );

  const warning = result?.warning ?? '';
  const filtered = result && displayOrder.length < result.rows.length ? { filtered: displayOrder.length, total: result.rows.length } : null;

  return (
    <div className="results-view" ref={rootRef} data-view-id={view.id}>
      <StatusBar status={view.status ?? ''} isError={!!view.isError} isExecuting={busy} warning={warning} filtered={filtered} stats={stats}>
        {toolbar}
      </StatusBar>
      {hasColumns && summaryOpen && view.runSummary && (
        <ol className="results-run-summary results-run-summary-bar" data-testid="results-run-summary">
          {view.runSummary.map((line, index) => (
            <li key={index}>{line}</li>
          ))}
        </ol>
      )}
      <div className="results-body">
        {hasColumns ? (
          <DataGrid
            projectId={projectId}
            viewId={view.id}
            result={result}
            columns={columns}
            displayOrder={displayOrder}
            searchText={searchText}
            columnDetails={detailsRecord(view.columnDetails)}
            useCanvas={gridRenderMode === 'canvas' && !props.chartOpen && displayOrder.length > 0}
            sortOf={sortOf}
            onSort={onSort}
            onCellDetails={(rowIndex, column) => openCellDetails(rowIndex, column.sourceIndex, column.name)}
            onViewRowData={openRowData}
            onContextMenu={onContextMenu}
          />
        ) : (
          <ViewState view={view} kind={kind} onRevealError={props.onRevealError} />
        )}
      </div>
    </div>
  );
}
