// Closing result tabs of a console. Closing does not stop a run into the tab; its final write
// then finds no tab.

import { closeAllResultTabs, closeOtherResultTabs, closeResultTab, type ResultTabsAfterClose } from './resultTabs.ts';
import { notifyResultTabsForgotten } from './resultTabHooks.ts';
import { findTab, tabsState } from './workspaceContext.ts';

function apply(projectId: string, tabId: string, change: (tabs: NonNullable<ReturnType<typeof findTab>>) => ResultTabsAfterClose) {
  const tab = findTab(projectId, tabId);
  if (!tab) return;
  const next = change(tab);
  const store = tabsState(projectId);
  store.updateTab(tabId, { resultTabs: next.tabs, activeResultTabId: next.activeId, isExecuting: next.tabs.some((result) => result.isExecuting) });
  store.cleanupViewStateByIds(next.removedIds);
  notifyResultTabsForgotten(projectId, next.removedIds);
}

export function closeSubResultTab(projectId: string, tabId: string, resultTabId: string): void {
  apply(projectId, tabId, (tab) => closeResultTab(tab.resultTabs ?? [], tab.activeResultTabId, resultTabId));
}

export function closeOtherSubResultTabs(projectId: string, tabId: string, resultTabId: string): void {
  apply(projectId, tabId, (tab) => closeOtherResultTabs(tab.resultTabs ?? [], resultTabId));
}

export function closeAllSubResultTabs(projectId: string, tabId: string): void {
  apply(projectId, tabId, (tab) => closeAllResultTabs(tab.resultTabs ?? []));
}

export function activateResultTab(projectId: string, tabId: string, resultTabId: string): void {
  if (findTab(projectId, tabId)?.resultTabs?.some((result) => result.id === resultTabId)) {
    tabsState(projectId).updateTab(tabId, { activeResultTabId: resultTabId });
  }
}
