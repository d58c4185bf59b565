// The window's root state: saved connections, open projects and which one is active.

import { create } from 'zustand';
import { DBService, StorageService } from '../../bridge/methods.ts';
import type { ConnectionConfig } from '../../bridge/records.ts';
import { i18next } from '../../i18n/index.ts';
import { closeContextMenu } from '../../ui/contextMenuStore.ts';
import { showToast } from '../../ui/toast.ts';
import { connectionUi } from './connectionUiLinks.ts';
import { activeAfterClose } from './projectActivation.ts';
import { baseConnectionId, projectFor, projectIdFor, projectLabel, type Project } from './projectIdentity.ts';
import { tablesStores } from './projectStores.ts';
import {
  RECENT_RECORDS_TO_LOAD,
  isMissingDatabaseError,
  mergeRecentRecords,
  withRecentDatabase,
  withoutRecentDatabase,
} from './recentDatabases.ts';
import { passCloseGuards } from './closeGuards.ts';
import { resolveProjectDirtyScripts } from './unsavedScripts.ts';
import { workspaceTabsStores } from './workspaceTabsStore.ts';
import { errorText } from '../../ui/errorText.ts';
import { forgetWorkspace, restoreWorkspace } from './drafts/workspaceDrafts.ts';

export const CONNECTION_ERROR_TOAST_MS = 8000;
export const PROJECT_CONTEXT_MENU = 'project-tab';
export const SIDEBAR_OPEN_SIZES: [string, string] = ['250px', 'auto'];
export const SIDEBAR_CLOSED_SIZES: [string, string] = ['0px', 'auto'];

type ProjectClosedHook = (projectId: string) => void;
const projectClosedHooks = new Set<ProjectClosedHook>();

/** Lets caches keyed by project (completion metadata and the like) forget a closed project. */
export function onProjectClosed(hook: ProjectClosedHook): () => void {
  projectClosedHooks.add(hook);
  return () => projectClosedHooks.delete(hook);
}

export interface RootState {
  connections: ConnectionConfig[];
  connectionsLoaded: boolean;
  projects: Project[];
  activeProjectId: string | null;
  sidebarOpen: boolean;
  sidebarSizes: [string, string];
  connecting: Set<string>;
  closing: Set<string>;
  /** Projects brought back from the last session that have not connected yet. */
  unconnected: Set<string>;

  loadConnections(): Promise<void>;
  saveConnections(list: ConnectionConfig[]): Promise<void>;
  setActiveProject(id: string): void;
  openProject(conn: ConnectionConfig, db?: string): Promise<boolean>;
  /** Puts projects in the strip without connecting; each connects when first shown. */
  addUnconnectedProjects(projects: Project[], activeId: string | null): void;
  /** Connects a project brought back from the last session. */
  connectProject(id: string): Promise<boolean>;
  openDatabaseOfConnection(conn: ConnectionConfig, db: string): Promise<boolean>;
  openAnotherDatabase(db: string): Promise<boolean>;
  openConnection(conn: ConnectionConfig): Promise<boolean>;
  closeProjects(ids: readonly string[], activateId?: string): Promise<boolean>;
  recordRecentDatabase(connId: string, db: string): Promise<void>;
  forgetDatabase(connId: string, db: string): Promise<void>;
  setSidebarOpen(open: boolean): void;
  setSidebarSizes(sizes: [string, string]): void;
}

function withMember(set: Set<string>, id: string): Set<string> {
  return new Set(set).add(id);
}

function withoutMembers(set: Set<string>, ids: Iterable<string>): Set<string> {
  const next = new Set(set);
  for (const id of ids) next.delete(id);
  return next;
}

export const useRootStore = create<RootState>((set, get) => {
  /** Saves the list; failures of this bookkeeping are only logged. */
  const persist = async (list: ConnectionConfig[]) => {
    try {
      await StorageService.SaveConnections(list);
    } catch (error) {
      console.error('Failed to save connections', error);
    }
  };

  const updateConnection = (connId: string, change: (conn: ConnectionConfig) => ConnectionConfig) => {
    let touched = false;
    const list = get().connections.map((conn) => {
      if (conn.id !== connId) return conn;
      const next = change(conn);
      if (next !== conn) touched = true;
      return next;
    });
    if (touched) set({ connections: list });
    return touched ? list : null;
  };

  return {
    connections: [],
    connectionsLoaded: false,
    projects: [],
    activeProjectId: null,
    sidebarOpen: true,
    sidebarSizes: SIDEBAR_OPEN_SIZES,
    connecting: new Set(),
    closing: new Set(),
    unconnected: new Set(),

    async loadConnections() {
      try {
        const [connections, records] = await Promise.all([
          StorageService.LoadConnections(),
          StorageService.LoadRecentDatabases(RECENT_RECORDS_TO_LOAD),
        ]);
        const merged = mergeRecentRecords(connections, records);
        set({ connections: merged.connections, connectionsLoaded: true });
        if (merged.changed) {
          try {
            await StorageService.SaveConnections(merged.connections);
          } catch (error) {
            console.error('Failed to migrate recent databases', error);
          }
        }
      } catch (error) {
        console.error('Failed to load connections from backend', error);
        set({ connectionsLoaded: true });
      }
    },

    async saveConnections(list) {
      await StorageService.SaveConnections(list);
      set({ connections: list });
    },

    setActiveProject(id) {
      if (get().projects.some((project) => project.id === id)) set({ activeProjectId: id });
    },

    async openProject(conn, db) {
      const connId = baseConnectionId(conn);
      const database = db || conn.dbname || '';
      const projectId = projectIdFor(connId, database);
      if (get().connecting.has(projectId)) return false;
      set((state) => ({ connecting: withMember(state.connecting, projectId) }));
      connectionUi.setDialogError('');
      try {
        const session = projectFor(conn, database);
        await DBService.Connect(session);
        // Only for the header's lock: a failed question leaves the lock out.
        const tls = await DBService.GetSessionTls(projectId).catch(() => undefined);
        const project: Project = tls ? { ...session, tls } : session;
        await restoreWorkspace(projectId);
        tablesStores.get(projectId).getState().setSelectedDb(database);
        set((state) => {
          const index = state.projects.findIndex((open) => open.id === projectId);
          const projects =
            index >= 0 ? state.projects.map((open, at) => (at === index ? project : open)) : [...state.projects, project];
          return { projects, activeProjectId: projectId, unconnected: withoutMembers(state.unconnected, [projectId]) };
        });
        connectionUi.closeDialog();
        if (database) await get().recordRecentDatabase(connId, database);
        return true;
      } catch (error) {
        const t = i18next.t.bind(i18next);
        const message = errorText(error, t('connection.connectFailed'));
        connectionUi.setDialogError(message);
        const target = projectLabel(conn.name, database);
        showToast(`${t('connection.cannotConnect', { target })}\n${message}`, CONNECTION_ERROR_TOAST_MS);
        if (database && isMissingDatabaseError(message)) await get().forgetDatabase(connId, database);
        return false;
      } finally {
        set((state) => ({ connecting: withoutMembers(state.connecting, [projectId]) }));
      }
    },

    addUnconnectedProjects(projects, activeId) {
      set((state) => {
        const open = new Set(state.projects.map((project) => project.id));
        const added = projects.filter((project) => !open.has(project.id));
        const all = [...state.projects, ...added];
        const active = state.activeProjectId ?? (all.some((project) => project.id === activeId) ? activeId : (all[0]?.id ?? null));
        return {
          projects: all,
          activeProjectId: active,
          unconnected: new Set([...state.unconnected, ...added.map((project) => project.id)]),
        };
      });
    },

    async connectProject(id) {
      const { projects, connections, unconnected, connecting } = get();
      const project = projects.find((open) => open.id === id);
      if (!project || !unconnected.has(id) || connecting.has(id)) return false;
      const saved = connections.find((conn) => conn.id === project.baseConnId);
      return get().openProject(saved ?? project, project.dbname);
    },

    async openDatabaseOfConnection(conn, db) {
      if (get().connecting.has(projectIdFor(baseConnectionId(conn), db))) return false;
      return get().openProject(conn, db);
    },

    async openAnotherDatabase(db) {
      const { projects, activeProjectId, connections } = get();
      const active = projects.find((project) => project.id === activeProjectId);
      if (!active) return false;
      const saved = connections.find((conn) => conn.id === active.baseConnId);
      return get().openDatabaseOfConnection(saved ?? active, db);
    },

    async openConnection(conn) {
      if (conn.dbname) return get().openProject(conn);
      get().setSidebarOpen(true);
      connectionUi.expandInTree(baseConnectionId(conn));
      return false;
    },

    async closeProjects(ids, activateId) {
      if (ids.length === 0) return true;
      const { closing } = get();
      if (ids.some((id) => closing.has(id))) return false;
      set((state) => ({ closing: new Set([...state.closing, ...ids]) }));
      try {
        for (const id of ids) {
          if (!(await resolveProjectDirtyScripts(id))) return false;
          const tabIds = workspaceTabsStores.has(id) ? workspaceTabsStores.get(id).getState().tabs.map((tab) => tab.id) : [];
          if (!(await passCloseGuards(id, tabIds))) return false;
        }
        const { unconnected } = get();
        const outcomes = await Promise.allSettled(ids.map((id) => (unconnected.has(id) ? Promise.resolve() : DBService.Disconnect(id))));
        const closed = new Set<string>();
        outcomes.forEach((outcome, index) => {
          const id = ids[index] ?? '';
          if (outcome.status === 'fulfilled') closed.add(id);
          else console.error(`Failed to close database connection ${id}`, outcome.reason);
        });
        for (const id of closed) {
          for (const hook of projectClosedHooks) hook(id);
          if (workspaceTabsStores.has(id)) workspaceTabsStores.get(id).getState().resetTabs();
        }
        // Closing a project closes its tabs: their drafts go, consoles with text join the recently closed.
        await Promise.all([...closed].map((id) => forgetWorkspace(id)));
        for (const id of closed) {
          workspaceTabsStores.drop(id);
          tablesStores.drop(id);
        }
        set((state) => ({
          unconnected: withoutMembers(state.unconnected, closed),
          projects: state.projects.filter((project) => !closed.has(project.id)),
          activeProjectId: activeAfterClose(
            state.projects.map((project) => project.id),
            closed,
            state.activeProjectId,
            activateId,
          ),
        }));
        const failed = ids.length - closed.size;
        if (failed > 0) {
          const t = i18next.t.bind(i18next);
          const target = t('connection.projectTabCloseFailed');
          showToast(
            `${t('connection.cannotConnect', { target })}\n${t('connection.closeProjectsFailed', { count: failed })}`,
            CONNECTION_ERROR_TOAST_MS,
          );
        }
        return failed === 0;
      } finally {
        closeContextMenu(PROJECT_CONTEXT_MENU);
        set((state) => ({ closing: withoutMembers(state.closing, ids) }));
      }
    },

    async recordRecentDatabase(connId, db) {
      const list = updateConnection(connId, (conn) => withRecentDatabase(conn, db, Date.now()));
      if (list) await persist(list);
    },

    async forgetDatabase(connId, db) {
      connectionUi.forgetCachedDatabase(connId, db);
      const list = updateConnection(connId, (conn) => withoutRecentDatabase(conn, db));
      if (list) await persist(list);
    },

    setSidebarOpen(open) {
      set({ sidebarOpen: open, sidebarSizes: open ? SIDEBAR_OPEN_SIZES : SIDEBAR_CLOSED_SIZES });
    },

    setSidebarSizes(sizes) {
      set({ sidebarSizes: sizes });
    },
  };
});
