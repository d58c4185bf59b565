// Plugs the console into the workspace: the script tab view (its editor code loads on first
// use), Run and Stop, DDL loading, request tokens of closed tabs, and limits that follow the
// default page size. Also keeps the shipped fonts loaded, since the console's fonts are the UI's.

import { createElement, lazy, Suspense } from 'react';
import { followFontSettings, preloadDefaultFont } from '../fonts/index.ts';
import { useSettingsStore } from '../shell/settings/settingsStore.ts';
import { useRootStore } from '../shell/workspace/rootStore.ts';
import { onDdlRequested, onWorkspaceTabClosed } from '../shell/workspace/workspaceActions.ts';
import { registerCloseGuard } from '../shell/workspace/closeGuards.ts';
import { SCRIPT_TAB_PREFIX } from '../shell/workspace/workspaceTab.ts';
import { provideCommand, provideTabContent, type TabContentProps } from '../shell/workspace/workspaceSlots.ts';
import { workspaceTabsStores } from '../shell/workspace/workspaceTabsStore.ts';
import { provideEditorCommand } from './editor/commandSlots.ts';
import { editorHandleFor, editorOwner } from './editor/editorHandle.ts';
import { isInTransaction, useConsoleSessions } from './run/consoleSessions.ts';
import { loadDdlTab } from './run/ddl.ts';
import { executeQueryForTab, isTabExecuting, stopTableExecution } from './run/executeQuery.ts';
import { closeConsoleSession, endTransaction, settleOpenTransactions } from './run/consoleTransactions.ts';
import { followDefaultLimit } from './run/defaultLimit.ts';
import { ddlKey, execKey, requestTokens } from './run/tokens.ts';

const ConsoleView = lazy(() => import('./view/ConsoleView.tsx'));

function ConsoleTab(props: TabContentProps) {
  return createElement(Suspense, { fallback: null }, createElement(ConsoleView, props));
}

provideTabContent('script', ConsoleTab);

provideCommand('run', (projectId, tab) => {
  if (!tab) return;
  if (isTabExecuting(tab)) {
    stopTableExecution(projectId, tab.id);
    return;
  }
  const editor = editorHandleFor(projectId);
  if (editor && editor.tabId() === tab.id) editor.requestExecute({ executeMode: 'current' });
  else void executeQueryForTab(projectId, tab.id);
});

provideCommand('stop', (projectId, tab) => {
  if (tab) stopTableExecution(projectId, tab.id);
});

onDdlRequested((projectId, tabId) => void loadDdlTab(projectId, tabId));

onWorkspaceTabClosed((projectId, tabId) => {
  const tokens = requestTokens(projectId);
  tokens.invalidate(execKey(tabId));
  tokens.invalidate(ddlKey(tabId));
  if (tabId.startsWith(SCRIPT_TAB_PREFIX)) closeConsoleSession(projectId, tabId);
});

registerCloseGuard(settleOpenTransactions);

// A transaction is ended from the editor's keys only while one is open; else the keys go on.
for (const [actionId, ending] of [
  ['commitTransaction', 'commit'],
  ['rollbackTransaction', 'rollback'],
] as const) {
  provideEditorCommand(actionId, (view) => {
    const owner = editorOwner(view);
    if (!owner || !isInTransaction(owner.projectId, owner.tabId)) return false;
    void endTransaction(owner.projectId, owner.tabId, ending);
    return true;
  });
}

// A browser tab closing with a transaction open asks (the browser's own question).
window.addEventListener('beforeunload', (event) => {
  if (Object.values(useConsoleSessions.getState().sessions).some((session) => session.inTransaction)) event.preventDefault();
});

followDefaultLimit(useSettingsStore, () => useRootStore.getState().projects.map((project) => workspaceTabsStores.get(project.id)));

preloadDefaultFont();
followFontSettings(useSettingsStore);
