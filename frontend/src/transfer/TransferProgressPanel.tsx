import { useTranslation } from 'react-i18next';
import { workspaceTabsStores } from '../shell/workspace/workspaceTabsStore.ts';
import { progressPercent } from './progressText.ts';
import { cancelTransfer, type DatabaseTransferProgress } from './transferControl.ts';

export function TransferProgressPanel({ projectId }: { projectId: string }) {
  const { t } = useTranslation();
  const progress = workspaceTabsStores.use(projectId, (state) => state.databaseTransferProgress) as DatabaseTransferProgress | null;
  const control = workspaceTabsStores.use(projectId, (state) => state.databaseTransferControl);
  if (!progress) return null;
  const percent = progressPercent(progress.current, progress.total);
  const action = t(progress.mode === 'export' ? 'workspace.transfer.actionExport' : 'workspace.transfer.actionImport');
  return (
    <section className="transfer-panel" data-testid="transfer-panel" aria-live="polite">
      <header className="transfer-panel-header">
        <span className="transfer-panel-title">{progress.title}</span>
        <span className="transfer-panel-percent">{t('workspace.transfer.percent', { percent })}</span>
      </header>
      <div className="transfer-panel-detail" data-testid="transfer-detail">
        {progress.detail}
      </div>
      <div className="transfer-bar">
        <div className="transfer-bar-fill" style={{ width: `${percent}%` }} />
      </div>
      <footer className="transfer-panel-footer">
        <span data-testid="transfer-count">{t('workspace.transfer.progress', { action, current: progress.current, total: progress.total })}</span>
        <button
          type="button"
          className="transfer-cancel"
          data-testid="transfer-cancel"
          disabled={progress.isCancelling || !control}
          onClick={() => cancelTransfer(projectId)}
        >
          {progress.isCancelling ? t('workspace.transfer.cancellingShort') : t('common.cancel')}
        </button>
      </footer>
    </section>
  );
}
