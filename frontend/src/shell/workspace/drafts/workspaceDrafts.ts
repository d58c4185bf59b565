// Drafts of every project's workspace: restored from the store when the project opens, written
// back while it is open (workspaceSaver.ts), forgotten when the project is closed. Also the
// recently closed consoles and opening one of them again.

import { StorageService } from '../../../bridge/methods.ts';
import { i18next } from '../../../i18n/index.ts';
import { showToast } from '../../../ui/toast.ts';
import { nextConsoleName } from '../consoleNaming.ts';
import { liveEditorText } from '../scriptHooks.ts';
import { newScriptTabId, type WorkspaceTab } from '../workspaceTab.ts';
import { workspaceTabsStores } from '../workspaceTabsStore.ts';
import { recentlyClosedStores } from './recentlyClosed.ts';
import { tabFromState, tabStateOf } from './tabState.ts';
import { WorkspaceSaver, type SavedTab } from './workspaceSaver.ts';

const TOO_LARGE_TOAST_MS = 8000;

const savers = new Map<string, WorkspaceSaver>();
const restoring = new Map<string, Promise<void>>();
/** Restored table and DDL tabs that load their content when first shown. */
const pendingLoads = new Map<string, Set<string>>();

function saverFor(projectId: string, restored: readonly SavedTab[]): WorkspaceSaver {
  return new WorkspaceSaver(
    projectId,
    workspaceTabsStores.get(projectId),
    {
      save: (record) => StorageService.SaveWorkspace(record),
      liveView: () => liveEditorText(projectId),
      closed: (entry) => recentlyClosedStores.get(projectId).getState().add(entry),
      tooLarge: (tab) => showToast(i18next.t('workspace.draftTooLarge', { name: tab.name }), TOO_LARGE_TOAST_MS),
      now: () => Date.now(),
    },
    restored,
  );
}

async function loadAndAttach(projectId: string): Promise<void> {
  let record = null;
  try {
    record = await StorageService.LoadWorkspace(projectId);
  } catch (error) {
    // Nothing to restore; what is typed from now on is still kept.
    console.error('Failed to load workspace tabs', error);
  }
  if (savers.has(projectId)) return;
  const store = workspaceTabsStores.get(projectId).getState();
  const seeds: SavedTab[] = [];
  if (record) {
    const open = new Set(store.tabs.map((tab) => tab.id));
    const loads = new Set<string>();
    const back: WorkspaceTab[] = [];
    for (const stored of record.tabs) {
      const restored = tabFromState(stored.tabId, stored.state);
      if (!restored || open.has(restored.tab.id)) continue;
      open.add(restored.tab.id);
      back.push(restored.tab);
      if (restored.selection) store.setEditorViewState(restored.tab.id, restored.selection);
      if (restored.scrollTop !== undefined) store.setEditorScrollTop(restored.tab.id, restored.scrollTop);
      if (restored.tab.type !== 'script') loads.add(restored.tab.id);
      seeds.push({ tabId: restored.tab.id, state: tabStateOf(restored.tab, restored) });
    }
    if (back.length > 0) {
      store.setTabs((tabs) => [...back, ...tabs]);
      const active = record.activeTabId;
      if (!store.activeTabId || !store.tabs.some((tab) => tab.id === store.activeTabId)) {
        const next = workspaceTabsStores.get(projectId).getState();
        next.setActiveTab(next.tabs.some((tab) => tab.id === active) ? active : (next.tabs[next.tabs.length - 1]?.id ?? ''));
      }
    }
    pendingLoads.set(projectId, loads);
    recentlyClosedStores.get(projectId).getState().set(record.closed);
  }
  savers.set(projectId, saverFor(projectId, seeds));
}

/** Brings back the project's stored tabs (once per page) and starts keeping them. */
export function restoreWorkspace(projectId: string): Promise<void> {
  if (savers.has(projectId)) return Promise.resolve();
  const running = restoring.get(projectId);
  if (running) return running;
  const started = loadAndAttach(projectId).finally(() => restoring.delete(projectId));
  restoring.set(projectId, started);
  return started;
}

/** The project closed: its last changes (closed consoles among them) go to the store, then it stops. */
export async function forgetWorkspace(projectId: string): Promise<void> {
  const saver = savers.get(projectId);
  savers.delete(projectId);
  pendingLoads.delete(projectId);
  await saver?.close();
  recentlyClosedStores.drop(projectId);
}

/** Writes every workspace's unsaved changes now. */
export async function flushAllWorkspaces(): Promise<void> {
  await Promise.all([...savers.values()].map((saver) => saver.flush()));
}

/** Writes one workspace's unsaved changes now (its editor lost the focus, say). */
export function flushWorkspace(projectId: string): void {
  void savers.get(projectId)?.flush();
}

/** The editor on screen moved its caret or scrolled. */
export function noteEditorView(projectId: string): void {
  savers.get(projectId)?.noteLiveView();
}

/** True once for a restored table or DDL tab: it loads its content when first shown. */
export function takePendingLoad(projectId: string, tabId: string): boolean {
  return pendingLoads.get(projectId)?.delete(tabId) ?? false;
}

/** Opens a recently closed console again (the newest one without an id); false when none. */
export function reopenClosedTab(projectId: string, entryId?: string): boolean {
  const entry = recentlyClosedStores.get(projectId).getState().take(entryId);
  if (!entry) return false;
  savers.get(projectId)?.noteReopened(entry.id);
  const state = (entry.state ?? {}) as Record<string, unknown>;
  const store = workspaceTabsStores.get(projectId).getState();
  const storedId = typeof state.tabId === 'string' ? state.tabId : '';
  // A saved script comes back as itself unless it is open already; anything else as a new console.
  const asItself = state.isPersisted === true && storedId !== '' && !store.tabs.some((tab) => tab.id === storedId);
  let id = asItself ? storedId : newScriptTabId(projectId, Date.now());
  while (!asItself && store.tabs.some((tab) => tab.id === id)) id += '-1';
  const restored = tabFromState(id, state);
  if (!restored || restored.tab.type !== 'script') return false;
  const { tab } = restored;
  if (!asItself) {
    tab.isPersisted = false;
    tab.dirty = tab.query.trim() !== '';
    if (store.tabs.some((open) => open.name.toLowerCase() === tab.name.toLowerCase())) tab.name = nextConsoleName(store.tabs);
  }
  if (restored.selection) store.setEditorViewState(id, restored.selection);
  store.setTabs((tabs) => [...tabs, tab]);
  store.setActiveTab(id);
  return true;
}

/** Keys still queued when the close button is pressed arrive one by one; a pause this long means they are in. */
const TYPING_QUIET_MS = 100;
/** Closing waits at most this long for the drafts: a stuck store must not keep the window open. */
const CLOSE_WAIT_LIMIT_MS = 2000;
let lastKeyAt = Number.NEGATIVE_INFINITY;

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Before the window closes: the last keys typed reach their tab, then every draft reaches the store. */
export async function flushBeforeClose(): Promise<void> {
  const started = performance.now();
  while (performance.now() - lastKeyAt < TYPING_QUIET_MS && performance.now() - started < CLOSE_WAIT_LIMIT_MS / 2) {
    await pause(TYPING_QUIET_MS / 2);
  }
  const written = flushAllWorkspaces().catch((error: unknown) => console.error('Failed to save workspace drafts', error));
  await Promise.race([written, pause(Math.max(0, CLOSE_WAIT_LIMIT_MS - (performance.now() - started)))]);
}

let installed = false;

/** Leaving the window or the page writes at once: a reload or a close may follow. */
export function installDraftFlushTriggers(): void {
  if (installed) return;
  installed = true;
  window.addEventListener(
    'keydown',
    () => {
      lastKeyAt = performance.now();
    },
    { capture: true, passive: true },
  );
  const flush = () => void flushAllWorkspaces();
  window.addEventListener('blur', flush);
  window.addEventListener('pagehide', flush);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') flush();
  });
}
