// Registers the workspace sidebar, the script saver and the locate command. The views
// themselves load on first use.

import '../shell/history/register.ts';
import { createElement, lazy, Suspense } from 'react';
import { addSqlToHistory } from '../shell/history/sqlHistory.ts';
import { tablesStores } from '../shell/workspace/projectStores.ts';
import { setScriptSaver } from '../shell/workspace/scriptHooks.ts';
import { newConsole } from '../shell/workspace/workspaceActions.ts';
import { workspaceTabsStores } from '../shell/workspace/workspaceTabsStore.ts';
import { provideCommand, provideSidebar } from '../shell/workspace/workspaceSlots.ts';

const LazySidebar = lazy(() => import('./Sidebar.tsx').then((module) => ({ default: module.Sidebar })));

function SidebarSlot(props: { projectId: string }) {
  return createElement(Suspense, { fallback: null }, createElement(LazySidebar, props));
}

provideSidebar(SidebarSlot);

setScriptSaver(async (projectId, tabId) => {
  const { saveScriptTab } = await import('../scripts/saveScript.ts');
  await saveScriptTab(projectId, tabId);
});

provideCommand('locateInSidebar', (projectId, tab) => {
  void import('./locate.ts').then(({ locateInSidebar }) => locateInSidebar(projectId, tab));
});

// End-to-end tests reach the workspace stores through this handle, as they reach the bridge
// through window.__pellory; it grants nothing a script in this page could not import.
Object.assign(window, {
  __pelloryWorkspace: { tabs: workspaceTabsStores, tables: tablesStores, newConsole, addSqlToHistory },
});
