// The table choice of a database export (tables and views apart): one open selection per project
// at most.

import { create } from 'zustand';

export interface TableSelection {
  /** Sorted names of the tables. */
  tables: string[];
  /** Sorted names of the views, listed apart. */
  views: string[];
  selected: Set<string>;
  search: string;
  /** Receives the chosen names, or null when the dialog is closed without choosing. */
  finish(chosen: string[] | null): void;
}

interface TableSelectionState {
  byProject: Record<string, TableSelection>;
  patch(projectId: string, patch: Partial<Pick<TableSelection, 'selected' | 'search'>>): void;
  close(projectId: string, chosen: string[] | null): void;
}

export const useTableSelection = create<TableSelectionState>((set, get) => ({
  byProject: {},
  patch: (projectId, patch) => {
    const current = get().byProject[projectId];
    if (current) set({ byProject: { ...get().byProject, [projectId]: { ...current, ...patch } } });
  },
  close: (projectId, chosen) => {
    const current = get().byProject[projectId];
    if (!current) return;
    const { [projectId]: _closed, ...rest } = get().byProject;
    set({ byProject: rest });
    current.finish(chosen);
  },
}));

/** Opens the dialog with every table and view selected; resolves with the choice or null. */
export function chooseTables(projectId: string, tables: string[], views: string[] = []): Promise<string[] | null> {
  return new Promise((resolve) => {
    useTableSelection.getState().close(projectId, null);
    const selected = new Set([...tables, ...views]);
    useTableSelection.setState((state) => ({
      byProject: { ...state.byProject, [projectId]: { tables, views, selected, search: '', finish: resolve } },
    }));
  });
}

/** Tables and views of a database's object listing, each sorted. */
export function splitObjects(objects: readonly { name: string; kind: string }[]): { tables: string[]; views: string[] } {
  const views = objects.filter((object) => object.kind === 'view').map((object) => object.name);
  const tables = objects.filter((object) => object.kind !== 'view').map((object) => object.name);
  return { tables: sortTableNames(tables), views: sortTableNames(views) };
}

export function filterTables(tables: readonly string[], search: string): string[] {
  const needle = search.trim().toLowerCase();
  return needle ? tables.filter((name) => name.toLowerCase().includes(needle)) : [...tables];
}

/** The chosen names in the order of the full list (tables, then views), hidden ones included. */
export function chosenTables(selection: Pick<TableSelection, 'tables' | 'views' | 'selected'>): string[] {
  return [...selection.tables, ...selection.views].filter((name) => selection.selected.has(name));
}

export function sortTableNames(tables: readonly string[]): string[] {
  return [...tables].sort((a, b) => a.localeCompare(b, undefined, { sensitivity: 'base' }));
}
