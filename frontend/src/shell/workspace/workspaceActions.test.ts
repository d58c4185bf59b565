import { afterEach, describe, expect, it } from 'vitest';
import { useDialogQueue } from '../../ui/dialogQueue.ts';
import { activateTab, closeOtherTabs, closeRightTabs, closeTab, newConsole, newConsoleWithText, openDdl, openTable } from './workspaceActions.ts';
import { workspaceTabsStores } from './workspaceTabsStore.ts';

let serial = 0;
const freshProject = () => `p${++serial}_db`;
const state = (projectId: string) => workspaceTabsStores.get(projectId).getState();
const names = (projectId: string) => state(projectId).tabs.map((tab) => tab.name);

/** Waits until the dialog queue shows a question, then answers it. */
async function answerNextDialog(value: unknown) {
  for (let i = 0; i < 50 && useDialogQueue.getState().queue.length === 0; i++) await Promise.resolve();
  expect(useDialogQueue.getState().queue.length).toBe(1);
  useDialogQueue.getState().settleCurrent(value);
}

afterEach(() => {
  while (useDialogQueue.getState().queue.length > 0) useDialogQueue.getState().settleCurrent(undefined);
});

describe('workspace tabs', () => {
  it('opens consoles, tables and DDL views once each and activates them', () => {
    const p = freshProject();
    newConsole(p);
    openTable(p, 'shop', 'orders');
    openDdl(p, 'shop', 'orders');
    openTable(p, 'shop', 'orders');
    expect(names(p)).toStrictEqual(['Untitled-1.sql', 'orders', 'orders · DDL']);
    expect(state(p).activeTabId).toBe(`table-${p}-shop-orders`);
    const console2 = newConsoleWithText(p, 'select 1');
    expect(console2).toMatchObject({ name: 'Untitled-2.sql', dirty: true, isPersisted: false });
    expect(newConsoleWithText(p, '  \n').dirty).toBe(false);
  });

  it('closing the active tab in the middle activates the last tab', async () => {
    const p = freshProject();
    openTable(p, 'db', 'a');
    openTable(p, 'db', 'b');
    openTable(p, 'db', 'c');
    openTable(p, 'db', 'd');
    activateTab(p, `table-${p}-db-b`);
    state(p).setTableScrollPosition(`table-${p}-db-b`, { top: 40, left: 0 });
    expect(await closeTab(p, `table-${p}-db-b`)).toBe(true);
    expect(names(p)).toStrictEqual(['a', 'c', 'd']);
    expect(state(p).activeTabId).toBe(`table-${p}-db-d`);
    expect(state(p).tableScrollPositions).toStrictEqual({});
  });

  it('closing a dirty script asks; Cancel keeps it, Discard closes it', async () => {
    const p = freshProject();
    const tab = newConsoleWithText(p, 'update t set x = 1');
    const cancelled = closeTab(p, tab.id);
    await answerNextDialog(undefined);
    expect(await cancelled).toBe(false);
    expect(names(p)).toStrictEqual(['Untitled-1.sql']);

    const discarded = closeTab(p, tab.id);
    await answerNextDialog('discard');
    expect(await discarded).toBe(true);
    expect(names(p)).toStrictEqual([]);
    expect(state(p).activeTabId).toBe('');
  });

  it('close tabs to the right stops at the first Cancel and leaves every tab open', async () => {
    const p = freshProject();
    openTable(p, 'db', 'a');
    newConsoleWithText(p, 'select 1');
    newConsoleWithText(p, 'select 2');
    const closing = closeRightTabs(p, `table-${p}-db-a`);
    await answerNextDialog(undefined);
    expect(await closing).toBe(false);
    expect(names(p)).toStrictEqual(['a', 'Untitled-1.sql', 'Untitled-2.sql']);
    expect(useDialogQueue.getState().queue).toHaveLength(0);
  });

  it('close tabs to the right moves the active tab to the clicked one when it was closed', async () => {
    const p = freshProject();
    openTable(p, 'db', 'a');
    openTable(p, 'db', 'b');
    openTable(p, 'db', 'c');
    expect(await closeRightTabs(p, `table-${p}-db-a`)).toBe(true);
    expect(names(p)).toStrictEqual(['a']);
    expect(state(p).activeTabId).toBe(`table-${p}-db-a`);
  });

  it('close other tabs keeps and activates the clicked tab', async () => {
    const p = freshProject();
    openTable(p, 'db', 'a');
    openTable(p, 'db', 'b');
    openTable(p, 'db', 'c');
    expect(await closeOtherTabs(p, `table-${p}-db-b`)).toBe(true);
    expect(names(p)).toStrictEqual(['b']);
    expect(state(p).activeTabId).toBe(`table-${p}-db-b`);
  });
});
