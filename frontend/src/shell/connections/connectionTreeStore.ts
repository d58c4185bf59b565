// State of the connections tree: which connections are unfolded, the database list cached
// per connection, which lists are loading and the filter text.

import { create } from 'zustand';
import { i18next } from '../../i18n/index.ts';
import { DBService } from '../../bridge/methods.ts';
import type { ConnectionConfig } from '../../bridge/records.ts';
import { showToast } from '../../ui/toast.ts';
import { connectionUi } from '../workspace/connectionUiLinks.ts';
import { baseConnectionId } from '../workspace/projectIdentity.ts';
import { CONNECTION_ERROR_TOAST_MS, useRootStore } from '../workspace/rootStore.ts';
import { connectionTarget, listingConfig } from './connectionRecord.ts';
import { scheduleLocate } from './locateRow.ts';
import { errorText } from '../../ui/errorText.ts';

interface ConnectionTreeState {
  expanded: ReadonlySet<string>;
  /** Connection id → database names; absent until a list was loaded once. */
  databases: Readonly<Record<string, readonly string[]>>;
  /** Connections whose database list is loading. */
  refreshing: ReadonlySet<string>;
  search: string;

  setSearch(text: string): void;
  /** Unfolds the connection and reloads its database list. */
  expand(connId: string): Promise<void>;
  collapse(connId: string): void;
  toggle(connId: string): Promise<void>;
  /** Reloads the list (unfolding the connection too). */
  refresh(connId: string): Promise<void>;
  /** Opens the pane, unfolds the connection with a fresh list and scrolls to it. */
  reveal(connId: string): Promise<void>;
  /** Shows the active project's row in the tree. */
  locateActive(): void;
  forgetCachedDatabase(connId: string, db: string): void;
  /** Folds the connection and drops its cached list. */
  forgetConnection(connId: string): void;
}

const withId = (set: ReadonlySet<string>, id: string) => new Set(set).add(id);
function withoutId(set: ReadonlySet<string>, id: string): Set<string> {
  const next = new Set(set);
  next.delete(id);
  return next;
}

function findConnection(connId: string): ConnectionConfig | undefined {
  return useRootStore.getState().connections.find((connection) => connection.id === connId);
}

// The latest request per connection; an older answer arriving later is dropped.
const latestRequest = new Map<string, number>();
let requestCounter = 0;

export const useConnectionTreeStore = create<ConnectionTreeState>((set, get) => {
  async function loadDatabases(connId: string): Promise<void> {
    const connection = findConnection(connId);
    if (!connection) return;
    const request = ++requestCounter;
    latestRequest.set(connId, request);
    set((state) => ({ refreshing: withId(state.refreshing, connId) }));
    const isLatest = () => latestRequest.get(connId) === request;
    try {
      const names = await DBService.FetchAvailableDatabases(listingConfig(connection));
      if (isLatest()) set((state) => ({ databases: { ...state.databases, [connId]: names ?? [] } }));
    } catch (error) {
      if (!isLatest()) return;
      console.error('Failed to fetch tree databases', error);
      const message = errorText(error, i18next.t('connection.loadDatabasesFailed'));
      showToast(
        `${i18next.t('connection.cannotConnect', { target: connectionTarget(connection) })}\n${message}`,
        CONNECTION_ERROR_TOAST_MS,
      );
      set((state) => (state.databases[connId] ? {} : { databases: { ...state.databases, [connId]: [] } }));
    } finally {
      if (isLatest()) {
        latestRequest.delete(connId);
        set((state) => ({ refreshing: withoutId(state.refreshing, connId) }));
      }
    }
  }

  return {
    expanded: new Set(),
    databases: {},
    refreshing: new Set(),
    search: '',

    setSearch: (text) => set({ search: text }),

    expand: async (connId) => {
      set((state) => ({ expanded: withId(state.expanded, connId) }));
      await loadDatabases(connId);
    },

    collapse: (connId) => set((state) => ({ expanded: withoutId(state.expanded, connId) })),

    toggle: async (connId) => {
      if (get().expanded.has(connId)) get().collapse(connId);
      else await get().expand(connId);
    },

    refresh: async (connId) => {
      if (get().refreshing.has(connId)) return;
      await get().expand(connId);
    },

    reveal: async (connId) => {
      const root = useRootStore.getState();
      if (!root.sidebarOpen) root.setSidebarOpen(true);
      scheduleLocate(connId, '');
      await get().expand(connId);
    },

    locateActive: () => {
      const root = useRootStore.getState();
      const project = root.projects.find((candidate) => candidate.id === root.activeProjectId);
      if (!project) return;
      const connId = baseConnectionId(project);
      if (!root.sidebarOpen) root.setSidebarOpen(true);
      set((state) => ({ search: '', expanded: withId(state.expanded, connId) }));
      if (get().databases[connId] === undefined && !get().refreshing.has(connId)) void loadDatabases(connId);
      scheduleLocate(connId, project.dbname);
    },

    forgetCachedDatabase: (connId, db) =>
      set((state) => {
        const cached = state.databases[connId];
        if (!cached?.includes(db)) return {};
        return { databases: { ...state.databases, [connId]: cached.filter((name) => name !== db) } };
      }),

    forgetConnection: (connId) => {
      latestRequest.delete(connId);
      set((state) => {
        const { [connId]: _dropped, ...databases } = state.databases;
        return { expanded: withoutId(state.expanded, connId), refreshing: withoutId(state.refreshing, connId), databases };
      });
    },
  };
});

connectionUi.forgetCachedDatabase = (connId, db) => useConnectionTreeStore.getState().forgetCachedDatabase(connId, db);
connectionUi.expandInTree = (connId) => void useConnectionTreeStore.getState().reveal(connId);
