// Registers the workspace sidebar, the script saver and the locate command. The views
// themselves load on first use.

import '../shell/history/register.ts';
import { createElement, lazy, Suspense } from 'react';
import { setScriptSaver } from '../shell/workspace/scriptHooks.ts';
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
