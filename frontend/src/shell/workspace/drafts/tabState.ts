// What of a workspace tab outlives the page: enough to open it again as it was. Results,
// run state and loaded DDL text are left out: they come back by running again.

import type { WorkspaceTab } from '../workspaceTab.ts';

/**
 * Console texts longer than this (in UTF-16 units, as the editor counts) are not kept as
 * drafts: writing them every second would slow typing and grow the store without bound.
 */
export const DRAFT_TEXT_LIMIT = 16 * 1024 * 1024;

// A type, not an interface: it is also an editor view state of the tabs store (an open record).
export type SelectionState = {
  ranges: { anchor: number; head: number }[];
  main: number;
};

/** The stored form of one tab. */
export interface TabState {
  type: WorkspaceTab['type'];
  name: string;
  dbName: string;
  tableName?: string;
  /** Scripts: the text as typed. */
  query?: string;
  isPersisted?: boolean;
  dirty?: boolean;
  scriptFolderId?: string;
  selection?: SelectionState;
  scrollTop?: number;
  /** Tables: the WHERE bar's text (the sort lives in its ORDER BY), the page size and sort. */
  filter?: string;
  limit?: number;
  sortColumn?: string;
  sortDirection?: 'asc' | 'desc' | '';
}

export interface EditorPlace {
  selection?: unknown;
  scrollTop?: number;
}

export interface RestoredTab {
  tab: WorkspaceTab;
  selection?: SelectionState;
  scrollTop?: number;
}

const isText = (value: unknown): value is string => typeof value === 'string';
const isCount = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value >= 0;

function selectionOf(value: unknown): SelectionState | undefined {
  if (value === null || typeof value !== 'object') return undefined;
  const { ranges, main } = value as { ranges?: unknown; main?: unknown };
  if (!Array.isArray(ranges) || ranges.length === 0 || !Number.isInteger(main)) return undefined;
  const clean: SelectionState['ranges'] = [];
  for (const range of ranges as unknown[]) {
    const { anchor, head } = (range ?? {}) as { anchor?: unknown; head?: unknown };
    if (!Number.isInteger(anchor) || !Number.isInteger(head)) return undefined;
    clean.push({ anchor: anchor as number, head: head as number });
  }
  return { ranges: clean, main: main as number };
}

/** The stored form of a tab; `view` is its editor's caret and scroll, for scripts. */
export function tabStateOf(tab: WorkspaceTab, view: EditorPlace = {}): TabState {
  const base: TabState = { type: tab.type, name: tab.name, dbName: tab.dbName };
  if (tab.tableName !== undefined) base.tableName = tab.tableName;
  if (tab.type === 'script') {
    const selection = selectionOf(view.selection);
    return {
      ...base,
      query: tab.query,
      isPersisted: !!tab.isPersisted,
      dirty: !!tab.dirty,
      ...(tab.scriptFolderId ? { scriptFolderId: tab.scriptFolderId } : {}),
      ...(selection ? { selection } : {}),
      ...(isCount(view.scrollTop) ? { scrollTop: view.scrollTop } : {}),
    };
  }
  if (tab.type === 'table') {
    return {
      ...base,
      filter: tab.filter ?? '',
      ...(isCount(tab.limit) && tab.limit > 0 ? { limit: tab.limit } : {}),
      sortColumn: tab.sortColumn ?? '',
      sortDirection: tab.sortDirection ?? '',
    };
  }
  return base;
}

export function isTooLargeForDraft(state: TabState): boolean {
  return (state.query?.length ?? 0) > DRAFT_TEXT_LIMIT;
}

/** A script tab worth keeping once closed: it holds text. */
export function keepsWhenClosed(tab: WorkspaceTab): boolean {
  return tab.type === 'script' && tab.query.trim() !== '';
}

/** A stored tab back as a workspace tab, or null when the stored value is not one. */
export function tabFromState(id: string, stored: unknown): RestoredTab | null {
  if (!id || stored === null || typeof stored !== 'object') return null;
  const state = stored as Record<string, unknown>;
  const { type, name, dbName } = state;
  if ((type !== 'script' && type !== 'table' && type !== 'ddl') || !isText(name) || !isText(dbName)) return null;
  const tableName = isText(state.tableName) ? state.tableName : undefined;
  if (type !== 'script' && !tableName) return null;
  const tab: WorkspaceTab = { id, type, name, dbName, query: '', ...(tableName !== undefined ? { tableName } : {}) };
  if (type === 'script') {
    tab.query = isText(state.query) ? state.query : '';
    tab.isPersisted = state.isPersisted === true;
    tab.dirty = state.dirty === true;
    if (isText(state.scriptFolderId) && state.scriptFolderId) tab.scriptFolderId = state.scriptFolderId;
    const selection = selectionOf(state.selection);
    return {
      tab,
      ...(selection ? { selection } : {}),
      ...(isCount(state.scrollTop) ? { scrollTop: state.scrollTop } : {}),
    };
  }
  if (type === 'table') {
    tab.filter = isText(state.filter) ? state.filter : '';
    if (isCount(state.limit) && state.limit > 0) tab.limit = Math.floor(state.limit);
    tab.sortColumn = isText(state.sortColumn) ? state.sortColumn : '';
    const direction = state.sortDirection;
    tab.sortDirection = direction === 'asc' || direction === 'desc' ? direction : '';
  }
  return { tab };
}
