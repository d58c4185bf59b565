// Database export: choose tables and views and a file, then the backend writes the dump while its
// "export-progress" events drive the panel.

import { onBridgeEvent } from '../bridge/events.ts';
import { DBService } from '../bridge/methods.ts';
import { useRootStore } from '../shell/workspace/rootStore.ts';
import { alert } from '../ui/dialogQueue.ts';
import { hostServices } from '../ui/hostServices.ts';
import { databaseExportFileName, makeExportId } from './names.ts';
import { exportProgressView } from './progressText.ts';
import { chooseTables, splitObjects } from './tableSelection.ts';
import {
  beginTransfer,
  checkCancelled,
  endTransfer,
  isTransferCancellation,
  refusedWhileRunning,
  patchProgress,
  TransferCancelled,
  transferRequest,
} from './transferControl.ts';
import { currentLocale, tr } from './translate.ts';
import { ensureTransferHost } from './hostMount.ts';
import { errorText } from '../ui/errorText.ts';

export async function exportDatabase(projectId: string): Promise<void> {
  ensureTransferHost();
  if (await refusedWhileRunning(projectId)) return;
  const project = useRootStore.getState().projects.find((item) => item.id === projectId);
  const database = project?.dbname.trim() ?? '';
  if (!database) {
    await alert({ title: tr('workspace.dialog.cannotExport'), message: tr('workspace.dialog.noDatabaseSelected'), kind: 'warning' });
    return;
  }
  let tables: string[];
  let views: string[];
  try {
    ({ tables, views } = splitObjects(await DBService.ListObjects(projectId, database)));
  } catch (error) {
    await alert({ title: tr('workspace.dialog.exportFailed'), message: errorText(error), kind: 'error' });
    return;
  }
  if (tables.length === 0 && views.length === 0) {
    await alert({
      title: tr('workspace.dialog.noExportableTables'),
      message: tr('workspace.dialog.noExportableTablesMessage', { name: database }),
      kind: 'warning',
    });
    return;
  }
  const chosen = await chooseTables(projectId, tables, views);
  if (chosen === null) return;
  if (chosen.length === 0) {
    await alert({ title: tr('workspace.dialog.noTablesSelected'), message: tr('workspace.dialog.noTablesSelectedMessage'), kind: 'warning' });
    return;
  }
  const path = await hostServices.saveFile({
    defaultName: databaseExportFileName(database, new Date()),
    title: tr('workspace.dialog.exportDatabaseTitle'),
    filters: [{ name: tr('workspace.dialog.sqlFiles'), patterns: ['*.sql'] }],
  });
  if (!path) return;
  // Another transfer may have started while the dialogs were open.
  if (await refusedWhileRunning(projectId)) return;

  const steps = Math.max(1, chosen.length);
  const exportId = makeExportId('db-export-', 6);
  const handle = beginTransfer(projectId, {
    mode: 'export',
    title: tr('workspace.transfer.exportingTitle'),
    detail: tr('workspace.transfer.preparingExport'),
    current: 0,
    total: steps,
  });
  const stopListening = onBridgeEvent('export-progress', (data) => {
    if (data.exportId !== exportId) return;
    const view = exportProgressView(data, chosen.length, tr, currentLocale());
    if (view) patchProgress(projectId, view);
  });
  try {
    checkCancelled(handle);
    const result = await transferRequest(handle, DBService.ExportDatabaseToFile(projectId, path, chosen, exportId));
    checkCancelled(handle);
    if (result.error) {
      if (/cancel/i.test(result.error)) throw new TransferCancelled();
      throw new Error(result.error);
    }
    endTransfer(projectId);
    void alert({
      title: tr('workspace.dialog.exportComplete'),
      message: tr('workspace.dialog.exportCompleteMessage', { name: database, count: chosen.length }),
      kind: 'info',
    });
  } catch (error) {
    endTransfer(projectId);
    if (isTransferCancellation(error, handle)) {
      void alert({ title: tr('workspace.dialog.exportCancelled'), message: tr('workspace.dialog.exportCancelledMessage'), kind: 'warning' });
    } else {
      void alert({ title: tr('workspace.dialog.exportFailed'), message: errorText(error), kind: 'error' });
    }
  } finally {
    stopListening();
  }
}
