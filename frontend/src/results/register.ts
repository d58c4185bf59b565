// Registers the results views with the workspace. Kept light: the views load on first use.

import { createElement, lazy, Suspense } from 'react';
import { closeTab, onTableTabOpened, onWorkspaceTabClosed, openTable } from '../shell/workspace/workspaceActions.ts';
import { provideTabContent, type TabContentProps } from '../shell/workspace/workspaceSlots.ts';

const TableTabView = lazy(() => import('./tableTab/TableTabView.tsx'));

function TableTabSlot(props: TabContentProps) {
  return createElement(Suspense, { fallback: null }, createElement(TableTabView, props));
}

provideTabContent('table', TableTabSlot);

const tableTabActions = () => import('./tableTab/tableTabActions.ts');

onTableTabOpened((projectId, tabId) => {
  void tableTabActions().then((actions) => actions.loadTableTab(projectId, tabId));
});

onWorkspaceTabClosed((_projectId, tabId) => {
  void tableTabActions().then((actions) => actions.forgetTableTab(tabId));
});

// Browser tests open and close table tabs through this handle, as they reach the bridge through
// window.__pellory; it grants nothing a script in this page could not import.
Object.assign(window, { __pelloryTables: { openTable, closeTab } });
