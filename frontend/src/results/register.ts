// Registers the results views with the workspace. Kept light: the views load on first use.

import { createElement, lazy, Suspense } from 'react';
import { onTableTabOpened, onWorkspaceTabClosed } from '../shell/workspace/workspaceActions.ts';
import { provideTabContent, type TabContentProps } from '../shell/workspace/workspaceSlots.ts';
import { selectionStores } from './selection/selectionStore.ts';

const TableTabView = lazy(() => import('./tableTab/TableTabView.tsx'));

function TableTabSlot(props: TabContentProps) {
  return createElement(Suspense, { fallback: null }, createElement(TableTabView, props));
}

provideTabContent('table', TableTabSlot);

const tableTabActions = () => import('./tableTab/tableTabActions.ts');

onTableTabOpened((projectId, tabId) => {
  void tableTabActions().then((actions) => actions.loadTableTab(projectId, tabId));
});

// A table tab's grid selection is keyed by the tab, whose id comes back when the same table opens
// again: forget it with the tab.
onWorkspaceTabClosed((projectId, tabId) => {
  selectionStores.get(projectId).getState().clearByIds([tabId]);
  void tableTabActions().then((actions) => actions.forgetTableTab(tabId));
});
