// Database import: read the file's bytes as they are and hand the whole text to the backend,
// which reads it as the mariadb client does and runs it on a connection of its own. Its
// "import-progress" events drive the panel; Cancel asks it to stop, and it still answers with
// what ran.

import { DBService } from '../bridge/methods.ts';
import { onBridgeEvent } from '../bridge/events.ts';
import type { DatabaseImportResult } from '../bridge/generated/contract.ts';
import { useRootStore } from '../shell/workspace/rootStore.ts';
import { refreshTables } from '../sidebar/tablesRefresh.ts';
import { alert, confirm } from '../ui/dialogQueue.ts';
import { hostServices } from '../ui/hostServices.ts';
import { ensureTransferHost } from './hostMount.ts';
import { importSummary, statementList } from './importSummary.ts';
import {
  beginTransfer,
  checkCancelled,
  endTransfer,
  isTransferCancellation,
  refusedWhileRunning,
  patchProgress,
  transferRequest,
  type TransferHandle,
} from './transferControl.ts';
import { formatCount, tr } from './translate.ts';
import { errorText } from '../ui/errorText.ts';

let importCounter = 0;

/** The question when the file leaves the workspace's database; true to import into it anyway. */
async function allowedIntoWorkspace(result: DatabaseImportResult): Promise<boolean> {
  const answer = await confirm({
    title: tr('workspace.dialog.otherDatabaseTitle'),
    message: tr('workspace.dialog.otherDatabaseMessage', {
      workspace: result.workspaceDatabase,
      other: result.otherDatabase,
      list: statementList(result.leaving),
    }),
    actions: [{ label: tr('workspace.dialog.otherDatabaseAction', { workspace: result.workspaceDatabase }), value: 'workspace', style: 'primary', isDefault: true }],
    cancelLabel: tr('common.cancel'),
  });
  return answer === 'workspace';
}

async function runImport(projectId: string, handle: TransferHandle, text: string): Promise<DatabaseImportResult | null> {
  const importId = `import-${Date.now()}-${++importCounter}`;
  const stopListening = onBridgeEvent('import-progress', (data) => {
    if (data.importId !== importId) return;
    patchProgress(projectId, { detail: tr('workspace.transfer.executed', { count: formatCount(data.executed) }), current: data.executed, total: data.total });
  });
  handle.stop = () => void DBService.CancelDatabaseImport(importId);
  try {
    patchProgress(projectId, { detail: tr('workspace.transfer.executing'), current: 0, total: 1 });
    let result = await DBService.ImportDatabaseSQL(projectId, text, importId, false);
    if (result.confirmationNeeded) {
      if (handle.cancelled || !(await allowedIntoWorkspace(result))) return null;
      checkCancelled(handle);
      result = await DBService.ImportDatabaseSQL(projectId, text, importId, true);
    }
    return result;
  } finally {
    handle.stop = undefined;
    stopListening();
  }
}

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
  const cancelledAfter = (count: number) => {
    if (count > 0) void refreshTables(projectId);
    const message = count > 0 ? tr('workspace.dialog.importCancelledAfter', { count: formatCount(count) }) : tr('workspace.dialog.importCancelledBefore');
    void alert({ title: tr('workspace.dialog.importCancelled'), message, kind: 'warning' });
  };
  try {
    // The text keeps every byte of the file: bytes that are not UTF-8 arrive as lone
    // surrogates and go back to the backend unchanged, so it is never re-encoded here.
    const text = await transferRequest(handle, DBService.ReadFile(path));
    checkCancelled(handle);
    const result = await runImport(projectId, handle, text);
    endTransfer(projectId);
    if (result === null) {
      cancelledAfter(0);
      return;
    }
    if (result.statementsTotal === 0) throw new Error(tr('workspace.transfer.noStatements'));
    if (result.cancelled) {
      cancelledAfter(result.statementsExecuted);
      return;
    }
    void refreshTables(projectId);
    void alert({ title: tr('workspace.dialog.importComplete'), message: importSummary(result), kind: 'info' });
  } catch (error) {
    const cancelled = isTransferCancellation(error, handle);
    endTransfer(projectId);
    if (cancelled) cancelledAfter(0);
    else void alert({ title: tr('workspace.dialog.importFailed'), message: errorText(error), kind: 'error' });
  }
}
