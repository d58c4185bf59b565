// The lifecycle of a workspace's tabs: open consoles, tables and DDL views; activate; close.

import type { SavedSqlFileRecord } from '../../bridge/records.ts';
import { nextConsoleName, withSqlExtension } from './consoleNaming.ts';
import { tablesStores } from './projectStores.ts';
import { passCloseGuards } from './closeGuards.ts';
import { resolveDirtyScripts } from './unsavedScripts.ts';
import { ddlTabId, newScriptTabId, tableTabId, type WorkspaceTab } from './workspaceTab.ts';
import { workspaceTabsStores } from './workspaceTabsStore.ts';

type TabRequestHook = (projectId: string, tabId: string) => void;

const tabClosedHooks = new Set<TabRequestHook>();
const tableOpenedHooks = new Set<TabRequestHook>();
const ddlRequestedHooks = new Set<TabRequestHook>();

function subscribe(set: Set<TabRequestHook>, hook: TabRequestHook): () => void {
  set.add(hook);
  return () => set.delete(hook);
}

/** Grid selections, request tokens and the like forget a closed tab through these. */
export const onWorkspaceTabClosed = (hook: TabRequestHook) => subscribe(tabClosedHooks, hook);
/** The table data view starts loading a newly opened table tab. */
export const onTableTabOpened = (hook: TabRequestHook) => subscribe(tableOpenedHooks, hook);
/** The DDL loader fetches CREATE TABLE text for a DDL tab. */
export const onDdlRequested = (hook: TabRequestHook) => subscribe(ddlRequestedHooks, hook);

function tabsOf(projectId: string) {
  return workspaceTabsStores.get(projectId).getState();
}

function appendAndActivate(projectId: string, tab: WorkspaceTab) {
  const store = tabsOf(projectId);
  store.setTabs((tabs) => [...tabs, tab]);
  store.setActiveTab(tab.id);
}

function selectedDatabase(projectId: string): string {
  return tablesStores.get(projectId).getState().selectedDb;
}

export function newConsole(projectId: string, folderId?: string, text = ''): WorkspaceTab {
  const tab: WorkspaceTab = {
    id: newScriptTabId(projectId, Date.now()),
    type: 'script',
    name: nextConsoleName(tabsOf(projectId).tabs),
    dbName: selectedDatabase(projectId),
    query: text,
    isPersisted: false,
    dirty: text.trim() !== '',
    ...(folderId ? { scriptFolderId: folderId } : {}),
  };
  // Two consoles opened within one millisecond must not share an id.
  while (tabsOf(projectId).tabs.some((existing) => existing.id === tab.id)) tab.id += '-1';
  appendAndActivate(projectId, tab);
  return tab;
}

export function newConsoleWithText(projectId: string, text: string): WorkspaceTab {
  return newConsole(projectId, undefined, text);
}

export function openSavedScript(projectId: string, file: SavedSqlFileRecord): void {
  const store = tabsOf(projectId);
  const open = store.tabs.find((tab) => tab.id === file.id);
  if (open) {
    if (!open.dirty && open.query !== file.sqlText) store.updateTab(open.id, { query: file.sqlText });
    activateTab(projectId, open.id);
    return;
  }
  appendAndActivate(projectId, {
    id: file.id,
    type: 'script',
    name: withSqlExtension(file.name),
    dbName: file.databaseName || selectedDatabase(projectId),
    query: file.sqlText,
    isPersisted: true,
    dirty: false,
    ...(file.folderId ? { scriptFolderId: file.folderId } : {}),
  });
}

export function openTable(projectId: string, database: string, table: string): void {
  const id = tableTabId(projectId, database, table);
  if (tabsOf(projectId).tabs.some((tab) => tab.id === id)) return activateTab(projectId, id);
  appendAndActivate(projectId, { id, type: 'table', name: table, dbName: database, tableName: table, query: '' });
  for (const hook of tableOpenedHooks) hook(projectId, id);
}

export function openDdl(projectId: string, database: string, table: string): void {
  const id = ddlTabId(projectId, database, table);
  if (tabsOf(projectId).tabs.some((tab) => tab.id === id)) activateTab(projectId, id);
  else appendAndActivate(projectId, { id, type: 'ddl', name: `${table} · DDL`, dbName: database, tableName: table, query: '' });
  for (const hook of ddlRequestedHooks) hook(projectId, id);
}

/** A tab brought back from the last session loads its table rows or DDL text when first shown. */
export function requestTabLoad(projectId: string, tab: WorkspaceTab): void {
  const hooks = tab.type === 'table' ? tableOpenedHooks : tab.type === 'ddl' ? ddlRequestedHooks : null;
  for (const hook of hooks ?? []) hook(projectId, tab.id);
}

type ScrollCapture = (projectId: string, tabId: string) => void;
let captureScroll: ScrollCapture | null = null;

/** The grid on screen records its scroll position before another tab takes its place. */
export function setScrollCapture(capture: ScrollCapture | null): void {
  captureScroll = capture;
}

export function activateTab(projectId: string, tabId: string): void {
  const store = tabsOf(projectId);
  if (!store.tabs.some((tab) => tab.id === tabId)) return;
  if (store.activeTabId && store.activeTabId !== tabId) captureScroll?.(projectId, store.activeTabId);
  store.setActiveTab(tabId);
}

/** Removes tabs already agreed to close; the active one falls to the last remaining tab. */
function removeTabs(projectId: string, ids: ReadonlySet<string>, activateId?: string) {
  if (ids.size === 0) return;
  const store = tabsOf(projectId);
  const remaining = store.tabs.filter((tab) => !ids.has(tab.id));
  const removed = store.tabs.filter((tab) => ids.has(tab.id));
  const subTabIds = removed.flatMap((tab) => (tab.resultTabs ?? []).map((result) => result.id));
  store.cleanupViewStateByIds([...ids, ...subTabIds]);
  // Pending requests are not cancelled: the closed hooks make them stale, so late answers are dropped.
  for (const tab of removed) store.setRunningQuery(tab.id, null);
  store.setTabs(remaining);
  let active = store.activeTabId;
  if (activateId !== undefined && remaining.some((tab) => tab.id === activateId)) active = activateId;
  else if (ids.has(active)) active = remaining[remaining.length - 1]?.id ?? '';
  store.setActiveTab(active);
  for (const id of ids) for (const hook of tabClosedHooks) hook(projectId, id);
}

export async function closeTab(projectId: string, tabId: string): Promise<boolean> {
  if (!tabsOf(projectId).tabs.some((tab) => tab.id === tabId)) return false;
  if (!(await resolveDirtyScripts(projectId, [tabId]))) return false;
  if (!(await passCloseGuards(projectId, [tabId]))) return false;
  removeTabs(projectId, new Set([tabId]));
  return true;
}

async function closeMany(projectId: string, keepId: string, pick: (index: number, keepIndex: number) => boolean) {
  const tabs = tabsOf(projectId).tabs;
  const keepIndex = tabs.findIndex((tab) => tab.id === keepId);
  if (keepIndex < 0) return false;
  const targets = tabs.filter((_, index) => index !== keepIndex && pick(index, keepIndex)).map((tab) => tab.id);
  if (!(await resolveDirtyScripts(projectId, targets))) return false;
  if (!(await passCloseGuards(projectId, targets))) return false;
  const closing = new Set(targets);
  // The clicked tab takes over when the active one goes.
  const active = tabsOf(projectId).activeTabId;
  removeTabs(projectId, closing, closing.has(active) || !active ? keepId : undefined);
  return true;
}

export async function closeOtherTabs(projectId: string, tabId: string): Promise<boolean> {
  const done = await closeMany(projectId, tabId, () => true);
  if (done) activateTab(projectId, tabId);
  return done;
}
export const closeLeftTabs = (projectId: string, tabId: string) => closeMany(projectId, tabId, (i, keep) => i < keep);
export const closeRightTabs = (projectId: string, tabId: string) => closeMany(projectId, tabId, (i, keep) => i > keep);
