// Development-only page: the results panel on a real query result from the real backend, for
// browser tests, screenshots and the paint benchmark. Not part of the product build.

import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { create } from 'zustand';
import { DBService } from '../../src/bridge/methods.ts';
import type { ConnectionConfig, QueryResult } from '../../src/bridge/records.ts';
import { initI18n } from '../../src/i18n/index.ts';
import { useSettingsStore } from '../../src/shell/settings/settingsStore.ts';
import { applyFonts, applyTheme, installPaletteStyles } from '../../src/shell/theme/index.ts';
import { ContextMenuHost } from '../../src/ui/ContextMenu.tsx';
import { DialogHost } from '../../src/ui/DialogHost.tsx';
import { Toast } from '../../src/ui/toast.ts';
import { ResultsPanel } from '../../src/results/panel/ResultsPanel.tsx';
import type { ExportRequest, GridMenuRequest, ResultView, ResultViewPatch } from '../../src/results/panel/types.ts';
import { selectionStores } from '../../src/results/selection/selectionStore.ts';
import '../../src/styles.css';
import '../../src/shell/theme/theme.css';

interface HarnessState {
  projectId: string;
  kind: 'console' | 'table';
  view: ResultView | null;
  exports: ExportRequest[];
  menus: GridMenuRequest[];
  refreshes: number;
  appliedLimits: number[];
}

const useHarness = create<HarnessState>(() => ({ projectId: '', kind: 'console', view: null, exports: [], menus: [], refreshes: 0, appliedLimits: [] }));

function patchView(patch: ResultViewPatch) {
  useHarness.setState((s) => (s.view ? { view: { ...s.view, ...patch } } : s));
}

function Harness() {
  const { projectId, kind, view } = useHarness();
  if (!projectId) return null;
  return (
    <ResultsPanel
      projectId={projectId}
      kind={kind}
      view={view}
      onPatch={patchView}
      onRefresh={() => useHarness.setState((s) => ({ refreshes: s.refreshes + 1 }))}
      onApplyLimit={(limit) => useHarness.setState((s) => ({ appliedLimits: [...s.appliedLimits, limit] }))}
      onExport={(request) => useHarness.setState((s) => ({ exports: [...s.exports, request] }))}
      onChart={() => undefined}
      onRowContextMenu={(request) => useHarness.setState((s) => ({ menus: [...s.menus, request] }))}
      onCellContextMenu={(request) => useHarness.setState((s) => ({ menus: [...s.menus, request] }))}
    />
  );
}

async function connect(config: ConnectionConfig): Promise<void> {
  await DBService.Connect(config);
  useHarness.setState({ projectId: config.id });
}

interface ShowOptions {
  kind: 'console' | 'table';
  viewId: string;
  sql: string;
  dbName?: string;
  tableName?: string;
  primaryKeyColumns?: string[];
}

async function show(options: ShowOptions): Promise<QueryResult> {
  const { projectId } = useHarness.getState();
  const result = await DBService.ExecuteQuery(projectId, options.sql);
  const view: ResultView = {
    id: options.viewId,
    name: options.tableName ?? 'Result 1',
    query: options.sql,
    resultQuery: options.sql,
    result: result.error ? null : result,
    status: result.error ? `Error: ${result.error}` : `Read ${result.rows.length} rows`,
    isError: !!result.error,
    isExecuting: false,
    ...(options.dbName ? { dbName: options.dbName } : {}),
    ...(options.tableName ? { tableName: options.tableName } : {}),
    ...(options.primaryKeyColumns ? { primaryKeyColumns: options.primaryKeyColumns } : {}),
  };
  shown.set(view.id, { kind: options.kind, view });
  useHarness.setState({ kind: options.kind, view });
  return result;
}

// Views shown so far, so a test can switch back to one as a workspace switches tabs.
const shown = new Map<string, { kind: 'console' | 'table'; view: ResultView }>();

function activate(viewId: string): void {
  const current = useHarness.getState().view;
  if (current) shown.set(current.id, { kind: useHarness.getState().kind, view: current });
  const next = shown.get(viewId);
  if (next) useHarness.setState({ kind: next.kind, view: next.view });
}

Object.assign(window, {
  __gridHarness: {
    connect,
    show,
    activate,
    exec: (sql: string) => DBService.ExecuteQuery(useHarness.getState().projectId, sql),
    patchView,
    state: () => {
      const s = useHarness.getState();
      return { view: s.view, exports: s.exports.map((e) => ({ ...e, result: undefined })), menus: s.menus.map((m) => ({ ...m, view: undefined })), refreshes: s.refreshes, appliedLimits: s.appliedLimits };
    },
    selection: (viewId: string) => {
      const store = selectionStores.get(useHarness.getState().projectId).getState();
      const sel = store.selectionOf(viewId);
      return { rows: [...sel.selectedRows].sort((a, b) => a - b), range: store.getEffectiveCellRange(viewId), columns: store.displayColumnIndexes[viewId] ?? [] };
    },
    settings: useSettingsStore,
    async bench(sql: string, frames: number) {
      const result = await DBService.ExecuteQuery(useHarness.getState().projectId, sql);
      if (result.error) throw new Error(result.error);
      const { benchCanvas, benchTable } = await import('./paintBench.tsx');
      return { rows: result.rows.length, columns: result.columns.length, canvas: benchCanvas(result, frames), table: benchTable(result, frames) };
    },
  },
});

async function boot() {
  installPaletteStyles();
  await initI18n('en');
  await useSettingsStore.getState().ensureLoaded();
  const settings = useSettingsStore.getState();
  applyTheme(settings);
  applyFonts(settings);
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <Harness />
      <ContextMenuHost />
      <DialogHost />
      <Toast />
    </StrictMode>,
  );
  document.body.dataset.harnessReady = 'true';
}

void boot();
