import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ClosedTabRecord, WorkspaceSaveRecord } from '../../../bridge/records.ts';
import type { WorkspaceTab } from '../workspaceTab.ts';
import { workspaceTabsStores } from '../workspaceTabsStore.ts';
import { DRAFT_TEXT_LIMIT } from './tabState.ts';
import { SAVE_DELAY_MS, WorkspaceSaver, type LiveView, type SaverDeps } from './workspaceSaver.ts';

let serial = 0;

interface Harness {
  projectId: string;
  saves: WorkspaceSaveRecord[];
  closed: ClosedTabRecord[];
  tooLarge: string[];
  live: LiveView | null;
  fail: boolean;
  saver: WorkspaceSaver;
}

const console = (id: string, query: string): WorkspaceTab => ({ id, type: 'script', name: `${id}.sql`, dbName: 'db', query, dirty: query !== '' });

function harness(tabs: WorkspaceTab[] = []): Harness {
  const projectId = `saver${++serial}_db`;
  const store = workspaceTabsStores.get(projectId);
  store.getState().setTabs(tabs);
  store.getState().setActiveTab(tabs[0]?.id ?? '');
  const h = { projectId, saves: [], closed: [], tooLarge: [], live: null, fail: false } as unknown as Harness;
  const deps: SaverDeps = {
    save: (record) => {
      if (h.fail) return Promise.reject(new Error('disk full'));
      h.saves.push(structuredClone(record));
      return Promise.resolve();
    },
    liveView: () => h.live,
    closed: (entry) => h.closed.push(entry),
    tooLarge: (tab) => h.tooLarge.push(tab.id),
    now: () => 1000,
  };
  h.saver = new WorkspaceSaver(projectId, store, deps, tabs.map((tab) => ({ tabId: tab.id, state: JSON.parse(JSON.stringify({ type: tab.type, name: tab.name, dbName: tab.dbName, query: tab.query, isPersisted: false, dirty: !!tab.dirty })) })));
  return h;
}

const tabs = (h: Harness) => workspaceTabsStores.get(h.projectId).getState();
const changedIds = (record: WorkspaceSaveRecord | undefined) => record?.changed.map((entry) => entry.tabId);

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(globalThis.console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('workspace saver', () => {
  it('writes a change within a second, once, with only the tab that changed', async () => {
    const h = harness([console('a', 'SELECT 1'), console('b', 'SELECT 2')]);
    tabs(h).updateTab('b', { query: 'SELECT 2;' });
    tabs(h).updateTab('b', { query: 'SELECT 22;' });
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS - 1);
    expect(h.saves).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.saves).toHaveLength(1);
    expect(SAVE_DELAY_MS).toBeLessThan(1000);
    expect(changedIds(h.saves[0])).toStrictEqual(['b']);
    expect(h.saves[0]?.changed[0]?.state).toMatchObject({ query: 'SELECT 22;' });
    expect(h.saves[0]?.tabIds).toStrictEqual(['a', 'b']);
    // Continuous typing still writes every SAVE_DELAY_MS, not only after a pause.
    for (let i = 0; i < 4; i++) {
      tabs(h).updateTab('a', { query: `typed ${i}` });
      await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS / 2);
    }
    // 1.5 s of typing gave two writes while it went on.
    expect(h.saves.map((save) => (save.changed[0]?.state as { query: string }).query)).toStrictEqual(['SELECT 22;', 'typed 1', 'typed 3']);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(h.saves.at(-1)?.changed[0]?.state).toMatchObject({ query: 'typed 3' });
  });

  it('skips writes that would store the same thing, such as run state changes', async () => {
    const h = harness([console('a', 'SELECT 1')]);
    tabs(h).updateTab('a', { isExecuting: true, status: 'Executing…' });
    tabs(h).updateTab('a', { isExecuting: false, status: '1 row' });
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(h.saves).toHaveLength(0);
  });

  it('keeps the caret and scroll of the editor on screen', async () => {
    const h = harness([console('a', 'SELECT 1')]);
    h.live = { tabId: 'a', selection: { ranges: [{ anchor: 2, head: 2 }], main: 0 }, scrollTop: 40 };
    h.saver.noteLiveView();
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(h.saves[0]?.changed[0]?.state).toMatchObject({ selection: { ranges: [{ anchor: 2, head: 2 }], main: 0 }, scrollTop: 40 });
  });

  it('hands consoles closed with text to the recently closed list and forgets their draft', async () => {
    const h = harness([console('a', 'SELECT 1'), console('b', ''), console('c', 'SELECT 3')]);
    tabs(h).setTabs((list) => list.filter((tab) => tab.id === 'c'));
    tabs(h).setActiveTab('c');
    await vi.advanceTimersByTimeAsync(0);
    const save = h.saves.at(-1);
    expect(save?.tabIds).toStrictEqual(['c']);
    expect(save?.closed.map((entry) => entry.state)).toStrictEqual([expect.objectContaining({ tabId: 'a', query: 'SELECT 1' })]);
    expect(h.closed.map((entry) => entry.id)).toStrictEqual(save?.closed.map((entry) => entry.id));

    // Reopened before its save: it never reaches the store. After it: the store is told.
    const entry = h.closed[0] as ClosedTabRecord;
    tabs(h).setTabs((list) => list.filter((tab) => tab.id !== 'c'));
    h.saver.noteReopened(h.closed[1]?.id ?? '');
    h.saver.noteReopened(entry.id);
    await h.saver.flush();
    expect(h.saves.at(-1)?.closed.map((closed) => closed.id)).toStrictEqual([]);
    expect(h.saves.at(-1)?.reopened).toStrictEqual([entry.id]);
  });

  it('does not write a draft over the limit and says so once', async () => {
    const h = harness([console('a', 'SELECT 1')]);
    const huge = 'x'.repeat(DRAFT_TEXT_LIMIT + 1);
    tabs(h).updateTab('a', { query: huge });
    await h.saver.flush();
    tabs(h).updateTab('a', { query: `${huge}y` });
    await h.saver.flush();
    expect(h.tooLarge).toStrictEqual(['a']);
    expect(h.saves.flatMap((save) => save.changed)).toStrictEqual([]);
    tabs(h).updateTab('a', { query: 'small again' });
    await h.saver.flush();
    expect(h.saves.at(-1)?.changed[0]?.state).toMatchObject({ query: 'small again' });
  });

  it('tries a failed write again with what changed since', async () => {
    const h = harness([console('a', 'SELECT 1'), console('b', 'SELECT 2')]);
    h.fail = true;
    tabs(h).updateTab('a', { query: 'A' });
    tabs(h).setTabs((list) => list.filter((tab) => tab.id === 'a'));
    await h.saver.flush();
    expect(h.saves).toHaveLength(0);
    h.fail = false;
    tabs(h).updateTab('a', { query: 'AA' });
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.saves).toHaveLength(1);
    expect(h.saves[0]?.changed.map((entry) => entry.state)).toStrictEqual([expect.objectContaining({ query: 'AA' })]);
    expect(h.saves[0]?.closed.map((entry) => entry.state)).toStrictEqual([expect.objectContaining({ tabId: 'b' })]);
  });

  it('a flush asked for during a write writes again once the first is done', async () => {
    const h = harness([console('a', 'SELECT 1')]);
    tabs(h).updateTab('a', { query: 'one' });
    const first = h.saver.flush();
    tabs(h).updateTab('a', { query: 'two' });
    const second = h.saver.flush();
    await Promise.all([first, second]);
    expect(h.saves.map((save) => save.changed[0]?.state)).toStrictEqual([expect.objectContaining({ query: 'one' }), expect.objectContaining({ query: 'two' })]);
  });
});
