import { lazy, Suspense } from 'react';
import { workspaceTabsStores } from '../workspace/workspaceTabsStore.ts';

const HistoryPanel = lazy(() => import('./HistoryPanel.tsx').then((module) => ({ default: module.HistoryPanel })));

/** The project's history panel while it is open; its code loads on first opening. */
export function HistoryPanelHost({ projectId }: { projectId: string }) {
  const open = workspaceTabsStores.use(projectId, (state) => state.isHistoryModalOpen);
  if (!open) return null;
  return (
    <Suspense fallback={null}>
      <HistoryPanel projectId={projectId} />
    </Suspense>
  );
}
