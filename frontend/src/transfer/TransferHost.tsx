import { useRootStore } from '../shell/workspace/rootStore.ts';
import { ResultExportPanels } from './ResultExportPanels.tsx';
import { TableSelectionDialog } from './TableSelectionDialog.tsx';
import { TransferProgressPanel } from './TransferProgressPanel.tsx';
import './transfer.css';

/** The active project's table choice and transfer panel, and the window's result exports. */
export function TransferHost() {
  const projectId = useRootStore((state) => state.activeProjectId);
  return (
    <>
      {projectId && <TableSelectionDialog key={projectId} projectId={projectId} />}
      <div className="transfer-dock">
        <ResultExportPanels />
        {projectId && <TransferProgressPanel projectId={projectId} />}
      </div>
    </>
  );
}
