// Database import: read the file's bytes as they are, split it on the client, and run the
// statements in batches so that progress shows and Cancel stops between (or during) batches.

import { DBService } from '../bridge/methods.ts';
import { splitStatementTexts } from '../console/statements/index.ts';
import { useRootStore } from '../shell/workspace/rootStore.ts';
import { refreshTables } from '../sidebar/tablesRefresh.ts';
import { alert, confirm } from '../ui/dialogQueue.ts';
import { hostServices } from '../ui/hostServices.ts';
import { importBatches, importRefusal } from './batches.ts';
import { ensureTransferHost } from './hostMount.ts';
import {
  beginTransfer,
  checkCancelled,
  endTransfer,
  isTransferCancellation,
  refusedWhileRunning,
  patchProgress,
  transferRequest,
} from './transferControl.ts';
import { formatCount, tr } from './translate.ts';
import { errorText } from '../ui/errorText.ts';

export async function importDatabase(projectId: string): Promise<void> {
  ensureTransferHost();
  if (await refusedWhileRunning(projectId)) return;
  const project = useRootStore.getState().projects.find((item) => item.id === projectId);
  if (project?.isReadOnly) {
    await alert({ title: tr('workspace.dialog.readOnlyConnection'), message: tr('workspace.dialog.readOnlyImportMessage'), kind: 'warning' });
    return;
  }
  const path = await hostServices.openFile({
    title: tr('workspace.dialog.selectImportFile'),
    filters: [{ name: tr('workspace.dialog.sqlFiles'), patterns: ['*.sql'] }],
  });
  if (!path) return;
  const answer = await confirm({
    title: tr('workspace.dialog.confirmImport'),
    message: tr('workspace.dialog.confirmImportMessage'),
    actions: [{ label: tr('common.import'), value: 'import', style: 'danger', isDefault: true }],
    cancelLabel: tr('common.cancel'),
  });
  if (answer !== 'import') return;
  if (await refusedWhileRunning(projectId)) return;

  const handle = beginTransfer(projectId, {
    mode: 'import',
    title: tr('workspace.transfer.importingTitle'),
    detail: tr('workspace.transfer.readingFile'),
    current: 0,
    total: 1,
  });
  let executed = 0;
  try {
    // The text keeps every byte of the file: bytes that are not UTF-8 arrive as lone
    // surrogates and go back to the backend unchanged, so it is never re-encoded here.
    const text = await transferRequest(handle, DBService.ReadFile(path));
    checkCancelled(handle);
    const statements = splitStatementTexts(text, true);
    const refusal = importRefusal(statements);
    if (refusal === 'empty') throw new Error(tr('workspace.transfer.noStatements'));
    if (refusal === 'delimiter') throw new Error(tr('workspace.transfer.delimiterUnsupported'));
    patchProgress(projectId, { detail: tr('workspace.transfer.executing'), current: 0, total: statements.length });
    for (const batch of importBatches(statements)) {
      checkCancelled(handle);
      patchProgress(projectId, { detail: tr('workspace.transfer.executingRange', { from: batch.from, to: batch.to }), current: executed });
      const result = await transferRequest(handle, DBService.ImportDatabaseSQL(projectId, batch.sql));
      executed += result.statementsExecuted;
      checkCancelled(handle);
      patchProgress(projectId, { detail: tr('workspace.transfer.executed', { count: formatCount(executed) }), current: executed });
    }
    void refreshTables(projectId);
    endTransfer(projectId);
    void alert({ title: tr('workspace.dialog.importComplete'), message: tr('workspace.dialog.importCompleteMessage', { count: formatCount(executed) }), kind: 'info' });
  } catch (error) {
    const cancelled = isTransferCancellation(error, handle);
    if (cancelled && executed > 0) void refreshTables(projectId);
    endTransfer(projectId);
    if (cancelled) {
      const message =
        executed > 0
          ? tr('workspace.dialog.importCancelledAfter', { count: formatCount(executed) })
          : tr('workspace.dialog.importCancelledBefore');
      void alert({ title: tr('workspace.dialog.importCancelled'), message, kind: 'warning' });
    } else {
      void alert({ title: tr('workspace.dialog.importFailed'), message: errorText(error), kind: 'error' });
    }
  }
}
