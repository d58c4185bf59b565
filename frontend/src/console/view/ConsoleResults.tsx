// The results panel of a script tab: its result tabs, the active one's grid, and the panel's
// refresh, limit and count wired to the run orchestration.

import { memo, useMemo } from 'react';
import { openCellContextMenu } from '../../results/contextMenu/gridMenus.ts';
import { ResultsPanel, type ResultViewPatch } from '../../results/panel/index.ts';
import { useViewEntryPoints } from '../../results/useViewEntryPoints.ts';
import { useRootStore } from '../../shell/workspace/rootStore.ts';
import type { ResultTab } from '../../shell/workspace/workspaceTab.ts';
import { workspaceTabsStores } from '../../shell/workspace/workspaceTabsStore.ts';
import { lastStatementWithoutLimit } from '../statements/index.ts';
import { applyScriptLimit, executeQueryForTab } from '../run/executeQuery.ts';
import { activateResultTab, closeSubResultTab } from '../run/resultTabActions.ts';
import { openResultTabMenu } from '../run/resultTabMenu.ts';
import { patchResultTab } from '../run/workspaceContext.ts';
import { consoleKey, useConsoleSessions } from '../run/consoleSessions.ts';
import { editorHandleFor } from '../editor/editorHandle.ts';

function patchOf(patch: ResultViewPatch): Partial<ResultTab> {
  // The panel does not write column details; what it writes fits a result tab as it is.
  const { columnDetails: _ignored, ...rest } = patch;
  return rest;
}

interface ConsoleResultsProps {
  projectId: string;
  tabId: string;
  resultTabs: ResultTab[] | undefined;
  activeResultTabId: string | undefined;
}

/** Typing changes the tab's text, not its results: the panel then does not render again. */
export const ConsoleResults = memo(function ConsoleResults({ projectId, tabId, resultTabs: tabs, activeResultTabId }: ConsoleResultsProps) {
  const minimized = workspaceTabsStores.use(projectId, (state) => state.isSqlResultsMinimized);
  const setMinimized = workspaceTabsStores.use(projectId, (state) => state.setSqlResultsMinimized);
  const accent = useRootStore((state) => state.projects.find((project) => project.id === projectId)?.color);
  const resultTabs = useMemo(() => tabs ?? [], [tabs]);
  const active = resultTabs.find((result) => result.id === activeResultTabId) ?? null;

  const strip = useMemo(
    () => ({
      tabs: resultTabs.map((result) => ({ id: result.id, name: result.name, isExecuting: result.isExecuting })),
      activeId: activeResultTabId ?? null,
      onActivate: (id: string) => activateResultTab(projectId, tabId, id),
      onClose: (id: string) => closeSubResultTab(projectId, tabId, id),
      onContextMenu: (id: string, x: number, y: number) => openResultTabMenu(x, y, projectId, tabId, id),
      minimized,
      onToggleMinimized: () => setMinimized(!minimized),
      accentColor: accent || undefined,
    }),
    [resultTabs, activeResultTabId, projectId, tabId, minimized, setMinimized, accent],
  );

  const errorMark = useConsoleSessions((store) => store.errorMarks[consoleKey(projectId, tabId)]);
  const editor = editorHandleFor(projectId);
  const revealError = active?.isError && errorMark && editor?.tabId() === tabId ? () => editor.reveal(errorMark.from) : undefined;
  const entryPoints = useViewEntryPoints(projectId, active, active?.query ? () => executeQueryForTab(projectId, tabId, active.query, active.id) : undefined);
  const exportQuery = active ? (lastStatementWithoutLimit(active.resultQuery ?? '') ?? active.query ?? '') : undefined;

  return (
    <>
      <ResultsPanel
        projectId={projectId}
        kind="console"
        view={active}
        onPatch={(patch) => active && patchResultTab(projectId, tabId, active.id, patchOf(patch))}
        resultTabs={strip}
        onRevealError={revealError}
        onRefresh={active?.query ? () => void executeQueryForTab(projectId, tabId, active.query, active.id) : undefined}
        onApplyLimit={active ? (limit) => void applyScriptLimit(projectId, tabId, active.id, limit) : undefined}
        exportQuery={exportQuery}
        onCellContextMenu={(request) => openCellContextMenu(projectId, request)}
        {...entryPoints.panelProps}
      />
      {entryPoints.dialog}
    </>
  );
});
