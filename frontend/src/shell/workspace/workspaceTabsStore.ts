// Per project: the workspace tabs and the state that must survive switching tabs.

import type { HistoryEntryRecord } from '../../bridge/records.ts';
import { createProjectStoreRegistry } from './projectStoreRegistry.ts';
import type { WorkspaceTab } from './workspaceTab.ts';

export interface TransferProgress {
  mode: 'export' | 'import';
  current: number;
  total: number;
  detail: string;
  [field: string]: unknown;
}

export interface TransferControl {
  cancel(): void;
  cancelling: boolean;
}

export interface RunningQuery {
  cancel(reason?: unknown): void;
}

export interface EditorViewState {
  [field: string]: unknown;
}

export interface WorkspaceTabsState {
  tabs: WorkspaceTab[];
  activeTabId: string;
  sqlHistory: HistoryEntryRecord[];
  sqlHistoryLoaded: boolean;
  isHistoryModalOpen: boolean;
  isSqlResultsMinimized: boolean;
  databaseTransferProgress: TransferProgress | null;
  databaseTransferControl: TransferControl | null;
  databaseExportTableSelection: string[] | null;
  runningQueries: Record<string, RunningQuery>;
  tableScrollPositions: Record<string, { top: number; left: number }>;
  tableScrollCaptureBlocked: Record<string, boolean>;
  editorViewStates: Record<string, EditorViewState>;
  editorScrollTops: Record<string, number>;

  setTabs(tabs: WorkspaceTab[] | ((tabs: WorkspaceTab[]) => WorkspaceTab[])): void;
  setActiveTab(id: string): void;
  updateTab(id: string, patch: Partial<WorkspaceTab>): void;
  resetTabs(): void;
  setSqlHistory(entries: HistoryEntryRecord[], loaded?: boolean): void;
  setHistoryModalOpen(open: boolean): void;
  setSqlResultsMinimized(minimized: boolean): void;
  setDatabaseTransferProgress(progress: TransferProgress | null): void;
  setDatabaseTransferControl(control: TransferControl | null): void;
  setDatabaseExportTableSelection(tables: string[] | null): void;
  setRunningQuery(tabId: string, query: RunningQuery | null): void;
  setTableScrollPosition(tabId: string, position: { top: number; left: number }): void;
  setTableScrollCaptureBlocked(tabId: string, blocked: boolean): void;
  setEditorViewState(tabId: string, state: EditorViewState | null): void;
  setEditorScrollTop(tabId: string, top: number): void;
  /** Forgets the scroll positions and view states of these tabs and blocks their next capture. */
  cleanupViewStateByIds(tabIds: readonly string[]): void;
}

function withoutKeys<V>(record: Record<string, V>, keys: readonly string[]): Record<string, V> {
  const copy = { ...record };
  for (const key of keys) delete copy[key];
  return copy;
}

function withEntry<V>(record: Record<string, V>, key: string, value: V | null): Record<string, V> {
  if (value === null) return withoutKeys(record, [key]);
  return { ...record, [key]: value };
}

export const workspaceTabsStores = createProjectStoreRegistry<WorkspaceTabsState>(() => (set) => ({
  tabs: [],
  activeTabId: '',
  sqlHistory: [],
  sqlHistoryLoaded: false,
  isHistoryModalOpen: false,
  isSqlResultsMinimized: false,
  databaseTransferProgress: null,
  databaseTransferControl: null,
  databaseExportTableSelection: null,
  runningQueries: {},
  tableScrollPositions: {},
  tableScrollCaptureBlocked: {},
  editorViewStates: {},
  editorScrollTops: {},

  setTabs: (tabs) => set((state) => ({ tabs: typeof tabs === 'function' ? tabs(state.tabs) : tabs })),
  setActiveTab: (id) => set({ activeTabId: id }),
  updateTab: (id, patch) =>
    set((state) => ({ tabs: state.tabs.map((tab) => (tab.id === id ? { ...tab, ...patch } : tab)) })),
  resetTabs: () => set({ tabs: [], activeTabId: '' }),
  setSqlHistory: (entries, loaded = true) => set({ sqlHistory: entries, sqlHistoryLoaded: loaded }),
  setHistoryModalOpen: (open) => set({ isHistoryModalOpen: open }),
  setSqlResultsMinimized: (minimized) => set({ isSqlResultsMinimized: minimized }),
  setDatabaseTransferProgress: (progress) => set({ databaseTransferProgress: progress }),
  setDatabaseTransferControl: (control) => set({ databaseTransferControl: control }),
  setDatabaseExportTableSelection: (tables) => set({ databaseExportTableSelection: tables }),
  setRunningQuery: (tabId, query) => set((state) => ({ runningQueries: withEntry(state.runningQueries, tabId, query) })),
  setTableScrollPosition: (tabId, position) =>
    set((state) => {
      if (state.tableScrollCaptureBlocked[tabId]) {
        return { tableScrollCaptureBlocked: withoutKeys(state.tableScrollCaptureBlocked, [tabId]) };
      }
      return { tableScrollPositions: { ...state.tableScrollPositions, [tabId]: position } };
    }),
  setTableScrollCaptureBlocked: (tabId, blocked) =>
    set((state) => ({ tableScrollCaptureBlocked: withEntry(state.tableScrollCaptureBlocked, tabId, blocked ? true : null) })),
  setEditorViewState: (tabId, viewState) =>
    set((state) => ({ editorViewStates: withEntry(state.editorViewStates, tabId, viewState) })),
  setEditorScrollTop: (tabId, top) => set((state) => ({ editorScrollTops: { ...state.editorScrollTops, [tabId]: top } })),
  cleanupViewStateByIds: (tabIds) =>
    set((state) => {
      const blocked = { ...state.tableScrollCaptureBlocked };
      for (const id of tabIds) blocked[id] = true;
      return {
        tableScrollPositions: withoutKeys(state.tableScrollPositions, tabIds),
        editorViewStates: withoutKeys(state.editorViewStates, tabIds),
        editorScrollTops: withoutKeys(state.editorScrollTops, tabIds),
        tableScrollCaptureBlocked: blocked,
      };
    }),
}));
