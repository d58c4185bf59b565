// What a run needs to know about its workspace: the tabs store and the database in use.

import { tablesStores } from '../../shell/workspace/projectStores.ts';
import { useRootStore } from '../../shell/workspace/rootStore.ts';
import type { ResultTab, WorkspaceTab } from '../../shell/workspace/workspaceTab.ts';
import { workspaceTabsStores } from '../../shell/workspace/workspaceTabsStore.ts';

export function tabsState(projectId: string) {
  return workspaceTabsStores.get(projectId).getState();
}

export function findTab(projectId: string, tabId: string): WorkspaceTab | undefined {
  return tabsState(projectId).tabs.find((tab) => tab.id === tabId);
}

export function findResultTab(projectId: string, tabId: string, resultTabId: string): ResultTab | undefined {
  return findTab(projectId, tabId)?.resultTabs?.find((result) => result.id === resultTabId);
}

export function projectDatabase(projectId: string): string {
  return useRootStore.getState().projects.find((project) => project.id === projectId)?.dbname ?? '';
}

/** The database the sidebar has selected, else the project's own. */
export function selectedDatabase(projectId: string): string {
  return tablesStores.get(projectId).getState().selectedDb || projectDatabase(projectId);
}

/** Merges a patch into one result tab; the script tab shows a spinner while any of them runs. */
export function patchResultTab(projectId: string, tabId: string, resultTabId: string, patch: Partial<ResultTab>): void {
  const tab = findTab(projectId, tabId);
  if (!tab?.resultTabs?.some((result) => result.id === resultTabId)) return;
  const resultTabs = tab.resultTabs.map((result) => (result.id === resultTabId ? { ...result, ...patch } : result));
  tabsState(projectId).updateTab(tabId, { resultTabs, isExecuting: resultTabs.some((result) => result.isExecuting) });
}
