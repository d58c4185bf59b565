// When the default page size changes, limits that were unset or equal to the old default follow.

import type { StoreApi } from 'zustand';
import type { ResultTab, WorkspaceTab } from '../../shell/workspace/workspaceTab.ts';
import type { WorkspaceTabsState } from '../../shell/workspace/workspaceTabsStore.ts';

function follows(limit: number | undefined, previous: number): boolean {
  return limit === undefined || limit === previous;
}

export function withNewDefaultLimit(tabs: readonly WorkspaceTab[], previous: number, next: number): WorkspaceTab[] {
  return tabs.map((tab) => {
    const resultTabs = tab.resultTabs?.map((result): ResultTab => (follows(result.limit, previous) ? { ...result, limit: next } : result));
    const changed = follows(tab.limit, previous) ? { ...tab, limit: next } : { ...tab };
    return resultTabs ? { ...changed, resultTabs } : changed;
  });
}

interface LimitSource {
  subscribe(listener: (state: { defaultDisplayLimit: number }, previous: { defaultDisplayLimit: number }) => void): () => void;
}

export function followDefaultLimit(settings: LimitSource, workspaces: () => StoreApi<WorkspaceTabsState>[]): () => void {
  return settings.subscribe((state, previous) => {
    if (state.defaultDisplayLimit === previous.defaultDisplayLimit) return;
    for (const store of workspaces()) {
      store.getState().setTabs((tabs) => withNewDefaultLimit(tabs, previous.defaultDisplayLimit, state.defaultDisplayLimit));
    }
  });
}
