// The smaller per-project stores: tables of the sidebar, transient UI, layout.

import { createProjectStoreRegistry } from './projectStoreRegistry.ts';

export interface TablesState {
  dbTables: Record<string, string[]>;
  selectedDb: string;
  isRefreshingTables: boolean;
  tablesReloadTick: number;
  setDbTables(database: string, tables: string[]): void;
  setSelectedDb(database: string): void;
  setRefreshingTables(refreshing: boolean): void;
  bumpTablesReloadTick(): void;
}

export const tablesStores = createProjectStoreRegistry<TablesState>(() => (set) => ({
  dbTables: {},
  selectedDb: '',
  isRefreshingTables: false,
  tablesReloadTick: 0,
  setDbTables: (database, tables) => set((state) => ({ dbTables: { ...state.dbTables, [database]: tables } })),
  setSelectedDb: (database) => set({ selectedDb: database }),
  setRefreshingTables: (refreshing) => set({ isRefreshingTables: refreshing }),
  bumpTablesReloadTick: () => set((state) => ({ tablesReloadTick: state.tablesReloadTick + 1 })),
}));

export type CellViewMode = 'text' | 'json';

export interface MenuAt {
  x: number;
  y: number;
  targetId: string;
}

export interface TransientUiState {
  selectedCell: { tabId: string; row: number; column: number } | null;
  cellViewMode: CellViewMode;
  rowJsonDialog: { tabId: string; row: number } | null;
  workspaceTabMenu: MenuAt | null;
  resultTabMenu: MenuAt | null;
  sidebarTableMenu: MenuAt | null;
  renamingScriptId: string | null;
  renameDraft: string;
  patch(values: Partial<Omit<TransientUiState, 'patch'>>): void;
}

export const transientUiStores = createProjectStoreRegistry<TransientUiState>(() => (set) => ({
  selectedCell: null,
  cellViewMode: 'text',
  rowJsonDialog: null,
  workspaceTabMenu: null,
  resultTabMenu: null,
  sidebarTableMenu: null,
  renamingScriptId: null,
  renameDraft: '',
  patch: (values) => set(values),
}));

export interface LayoutState {
  sizes: [string, string];
  horizontalSizes: [string, string];
  expandedSections: { tables: boolean; scripts: boolean; opened: boolean };
  setSizes(sizes: [string, string]): void;
  setHorizontalSizes(sizes: [string, string]): void;
  setSectionExpanded(section: keyof LayoutState['expandedSections'], expanded: boolean): void;
}

export const layoutStores = createProjectStoreRegistry<LayoutState>(() => (set) => ({
  sizes: ['250px', 'auto'],
  horizontalSizes: ['60%', '40%'],
  expandedSections: { tables: true, scripts: true, opened: false },
  setSizes: (sizes) => set({ sizes }),
  setHorizontalSizes: (sizes) => set({ horizontalSizes: sizes }),
  setSectionExpanded: (section, expanded) =>
    set((state) => ({ expandedSections: { ...state.expandedSections, [section]: expanded } })),
}));
