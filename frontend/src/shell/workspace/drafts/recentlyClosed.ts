// Per project: the console tabs closed lately, newest first, each with its text.

import type { ClosedTabRecord } from '../../../bridge/records.ts';
import { createProjectStoreRegistry } from '../projectStoreRegistry.ts';

export const RECENTLY_CLOSED_LIMIT = 20;

export interface RecentlyClosedState {
  entries: ClosedTabRecord[];
  set(entries: ClosedTabRecord[]): void;
  add(entry: ClosedTabRecord): void;
  /** Takes the entry out of the list; the newest one when no id is given. */
  take(id?: string): ClosedTabRecord | null;
}

export const recentlyClosedStores = createProjectStoreRegistry<RecentlyClosedState>(() => (set, get) => ({
  entries: [],
  set: (entries) => set({ entries: entries.slice(0, RECENTLY_CLOSED_LIMIT) }),
  add: (entry) => set((state) => ({ entries: [entry, ...state.entries].slice(0, RECENTLY_CLOSED_LIMIT) })),
  take: (id) => {
    const { entries } = get();
    const entry = id === undefined ? entries[0] : entries.find((candidate) => candidate.id === id);
    if (!entry) return null;
    set({ entries: entries.filter((candidate) => candidate !== entry) });
    return entry;
  },
}));
