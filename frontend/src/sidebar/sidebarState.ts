// Per project: what the sidebar shows besides the stores it lists (search, selection, sort,
// expanded folders, inline rename, drag and the locate highlight).

import { createProjectStoreRegistry } from '../shell/workspace/projectStoreRegistry.ts';
import type { SortMode } from '../scripts/treeRows.ts';
import type { DropPosition, ItemKind } from '../scripts/dropRules.ts';

export const EXPANDED_KEY_PREFIX = 'script_folders_expanded_';

export function readExpanded(projectId: string): Set<string> {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(EXPANDED_KEY_PREFIX + projectId) ?? '[]');
    if (Array.isArray(parsed) && parsed.every((id) => typeof id === 'string')) return new Set(parsed);
  } catch {
    // Anything but a JSON array of ids reads as nothing expanded.
  }
  return new Set();
}

function writeExpanded(projectId: string, expanded: ReadonlySet<string>) {
  try {
    localStorage.setItem(EXPANDED_KEY_PREFIX + projectId, JSON.stringify([...expanded]));
  } catch (error) {
    console.error('Failed to remember expanded folders', error);
  }
}

export interface RenameState {
  id: string;
  kind: ItemKind;
  draft: string;
}

export interface DragState {
  id: string;
  kind: ItemKind;
  name: string;
  /** Pointer position for the floating label. */
  x: number;
  y: number;
  target: { id: string; kind: ItemKind | 'root'; position: DropPosition } | null;
}

export interface Highlight {
  section: 'tables' | 'scripts' | 'opened';
  id: string;
  serial: number;
}

export interface SidebarState {
  search: string;
  selectedTable: string | null;
  sortMode: SortMode;
  expanded: Set<string>;
  rename: RenameState | null;
  drag: DragState | null;
  highlights: Highlight[];
  tablesJustReloaded: boolean;
  setSearch(search: string): void;
  selectTable(table: string | null): void;
  toggleSortMode(): void;
  setExpanded(ids: Iterable<string>, open: boolean): void;
  setRename(rename: RenameState | null): void;
  setDrag(drag: DragState | null): void;
  addHighlight(highlight: Omit<Highlight, 'serial'>): number;
  removeHighlight(serial: number): void;
  setTablesJustReloaded(on: boolean): void;
}

let highlightSerial = 0;

export const sidebarStates = createProjectStoreRegistry<SidebarState>((projectId) => (set, get) => ({
  search: '',
  selectedTable: null,
  sortMode: 'folder',
  expanded: readExpanded(projectId),
  rename: null,
  drag: null,
  highlights: [],
  tablesJustReloaded: false,
  setSearch: (search) => set({ search }),
  selectTable: (table) => set({ selectedTable: table }),
  toggleSortMode: () => set((state) => ({ sortMode: state.sortMode === 'folder' ? 'date' : 'folder' })),
  setExpanded: (ids, open) => {
    const next = new Set(get().expanded);
    let changed = false;
    for (const id of ids) {
      if (open === next.has(id)) continue;
      if (open) next.add(id);
      else next.delete(id);
      changed = true;
    }
    if (!changed) return;
    set({ expanded: next });
    writeExpanded(projectId, next);
  },
  setRename: (rename) => set({ rename }),
  setDrag: (drag) => set({ drag }),
  addHighlight: (highlight) => {
    const serial = ++highlightSerial;
    set((state) => ({ highlights: [...state.highlights.filter((h) => h.section !== highlight.section), { ...highlight, serial }] }));
    return serial;
  },
  removeHighlight: (serial) => set((state) => ({ highlights: state.highlights.filter((h) => h.serial !== serial) })),
  setTablesJustReloaded: (on) => set({ tablesJustReloaded: on }),
}));
