// Writes each project's open tabs to the store as they change: at most SAVE_DELAY_MS after the
// first unsaved change (so a crash loses under a second of typing), at once when asked (the
// window or page loses focus, the window closes). Only tabs whose stored form changed are
// sent; the store applies each save in one transaction.

import type { StoreApi } from 'zustand/vanilla';
import type { ClosedTabRecord, WorkspaceSaveRecord, WorkspaceTabStateRecord } from '../../../bridge/records.ts';
import type { WorkspaceTab } from '../workspaceTab.ts';
import type { WorkspaceTabsState } from '../workspaceTabsStore.ts';
import { isTooLargeForDraft, keepsWhenClosed, tabStateOf, type EditorPlace, type TabState } from './tabState.ts';

export const SAVE_DELAY_MS = 750;
const RETRY_DELAY_MS = 5000;
/** A timed write waits for an idle moment between frames, but never longer than this. */
const IDLE_WAIT_LIMIT_MS = 150;

function whenIdle(run: () => void): void {
  if (typeof requestIdleCallback === 'function') requestIdleCallback(run, { timeout: IDLE_WAIT_LIMIT_MS });
  else run();
}

export interface LiveView extends EditorPlace {
  tabId: string;
}

export interface SaverDeps {
  save(record: WorkspaceSaveRecord): Promise<void>;
  /** Caret and scroll of the script on screen, which the tab record does not follow. */
  liveView(): LiveView | null;
  /** A console closed with text: it joins the recently closed list. */
  closed(entry: ClosedTabRecord): void;
  /** A draft over the limit is not written; said once until it fits again. */
  tooLarge(tab: WorkspaceTab): void;
  now(): number;
}

/** What a restored tab was stored as, so that it is not written again unchanged. */
export interface SavedTab {
  tabId: string;
  state: TabState;
}

let closedSequence = 0;

export class WorkspaceSaver {
  private readonly changed = new Set<string>();
  private closed: ClosedTabRecord[] = [];
  private reopened: string[] = [];
  /** Per tab, what the store holds: the text apart, so that it is compared, not serialised. */
  private readonly saved = new Map<string, StoredForm>();
  private readonly oversized = new Set<string>();
  private savedLayout = '';
  private timer: ReturnType<typeof setTimeout> | null = null;
  private running: Promise<void> | null = null;
  private again = false;
  private failing = false;
  private readonly unsubscribe: () => void;

  constructor(
    private readonly projectId: string,
    private readonly store: StoreApi<WorkspaceTabsState>,
    private readonly deps: SaverDeps,
    restored: readonly SavedTab[] = [],
  ) {
    for (const tab of restored) this.saved.set(tab.tabId, storedForm(tab.state));
    const state = store.getState();
    if (restored.length > 0) this.savedLayout = layoutOf(state);
    for (const tab of state.tabs) if (!this.saved.has(tab.id)) this.changed.add(tab.id);
    this.unsubscribe = store.subscribe((next, prev) => this.observe(next, prev));
    if (this.changed.size > 0) this.schedule();
  }

  /** The editor on screen moved its caret or scrolled. */
  noteLiveView(): void {
    this.schedule();
  }

  /** A recently closed entry was opened again: the store forgets it with the next save. */
  noteReopened(entryId: string): void {
    const pending = this.closed.findIndex((entry) => entry.id === entryId);
    if (pending >= 0) this.closed.splice(pending, 1);
    else this.reopened.push(entryId);
    this.schedule();
  }

  /** Writes what is unsaved now; resolves when it is in the store (or the write failed). */
  flush(): Promise<void> {
    if (this.timer !== null) {
      clearTimeout(this.timer);
      this.timer = null;
    }
    if (this.running) {
      this.again = true;
      return this.running;
    }
    this.running = this.saveUntilCurrent().finally(() => {
      this.running = null;
    });
    return this.running;
  }

  /** Last write, then stop following the store. */
  async close(): Promise<void> {
    await this.flush();
    this.unsubscribe();
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private schedule(delay = SAVE_DELAY_MS): void {
    if (this.timer !== null) return;
    this.timer = setTimeout(() => {
      whenIdle(() => {
        this.timer = null;
        void this.flush();
      });
    }, delay);
  }

  private observe(next: WorkspaceTabsState, prev: WorkspaceTabsState): void {
    let touched = false;
    if (next.tabs !== prev.tabs) {
      this.diffTabs(prev.tabs, next.tabs);
      touched = true;
    }
    if (next.editorViewStates !== prev.editorViewStates) {
      touched = this.markChangedEntries(next.editorViewStates, prev.editorViewStates) || touched;
    }
    if (next.editorScrollTops !== prev.editorScrollTops) {
      touched = this.markChangedEntries(next.editorScrollTops, prev.editorScrollTops) || touched;
    }
    if (next.activeTabId !== prev.activeTabId) {
      // Leaving a tab is a moment to write at once, like leaving the window.
      void this.flush();
      return;
    }
    if (touched) this.schedule();
  }

  private markChangedEntries<V>(next: Record<string, V>, prev: Record<string, V>): boolean {
    let any = false;
    for (const id of Object.keys(next)) {
      if (next[id] !== prev[id]) {
        this.changed.add(id);
        any = true;
      }
    }
    return any;
  }

  private diffTabs(prev: readonly WorkspaceTab[], next: readonly WorkspaceTab[]): void {
    const before = new Map(prev.map((tab) => [tab.id, tab]));
    for (const tab of next) {
      if (before.get(tab.id) !== tab) this.changed.add(tab.id);
      before.delete(tab.id);
    }
    for (const gone of before.values()) {
      this.changed.delete(gone.id);
      this.saved.delete(gone.id);
      this.oversized.delete(gone.id);
      if (!keepsWhenClosed(gone)) continue;
      closedSequence += 1;
      const entry: ClosedTabRecord = {
        id: `closed-${this.deps.now()}-${closedSequence}`,
        closedAt: this.deps.now(),
        state: { ...tabStateOf(gone), tabId: gone.id },
      };
      this.closed.push(entry);
      this.deps.closed(entry);
    }
  }

  private async saveUntilCurrent(): Promise<void> {
    do {
      this.again = false;
      await this.saveOnce();
    } while (this.again);
  }

  private async saveOnce(): Promise<void> {
    const state = this.store.getState();
    const live = this.deps.liveView();
    if (live && state.tabs.some((tab) => tab.id === live.tabId)) this.changed.add(live.tabId);

    const changed: WorkspaceTabStateRecord[] = [];
    const written = new Map<string, StoredForm>();
    for (const id of this.changed) {
      const tab = state.tabs.find((candidate) => candidate.id === id);
      if (!tab) continue;
      const view: EditorPlace =
        live?.tabId === id ? live : { selection: state.editorViewStates[id], scrollTop: state.editorScrollTops[id] };
      const tabState = tabStateOf(tab, view);
      if (isTooLargeForDraft(tabState)) {
        if (!this.oversized.has(id)) this.deps.tooLarge(tab);
        this.oversized.add(id);
        continue;
      }
      this.oversized.delete(id);
      const form = storedForm(tabState);
      const before = this.saved.get(id);
      if (before && before.text === form.text && before.rest === form.rest) continue;
      changed.push({ tabId: id, state: tabState });
      written.set(id, form);
    }
    this.changed.clear();
    const closed = this.closed;
    const reopened = this.reopened;
    this.closed = [];
    this.reopened = [];
    const layout = layoutOf(state);
    if (changed.length === 0 && closed.length === 0 && reopened.length === 0 && layout === this.savedLayout) return;

    try {
      await this.deps.save({
        projectId: this.projectId,
        activeTabId: state.activeTabId,
        tabIds: state.tabs.map((tab) => tab.id),
        changed,
        closed,
        reopened,
      });
      for (const [id, form] of written) this.saved.set(id, form);
      this.savedLayout = layout;
      this.failing = false;
    } catch (error) {
      if (!this.failing) console.error('Failed to save workspace drafts', error);
      this.failing = true;
      // Everything goes again with the next try, merged with what changed meanwhile.
      for (const id of written.keys()) this.changed.add(id);
      this.closed = [...closed, ...this.closed];
      this.reopened = [...reopened, ...this.reopened];
      this.savedLayout = '';
      this.schedule(RETRY_DELAY_MS);
    }
  }
}

interface StoredForm {
  text: string | undefined;
  rest: string;
}

function storedForm(state: TabState): StoredForm {
  const { query, ...rest } = state;
  return { text: query, rest: JSON.stringify(rest) };
}

function layoutOf(state: WorkspaceTabsState): string {
  return JSON.stringify([state.activeTabId, state.tabs.map((tab) => tab.id)]);
}
