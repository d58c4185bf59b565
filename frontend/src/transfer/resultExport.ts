// Result export to CSV or JSON, from the results panel or the sidebar: one job per source,
// a save dialog, the backend call, progress from the shared "export-progress" listener.

import { onBridgeEvent } from '../bridge/events.ts';
import { DBService } from '../bridge/methods.ts';
import type { QueryResult } from '../bridge/records.ts';
import type { ExportRequest } from '../results/panel/types.ts';
import { quoteTableName } from '../sql/index.ts';
import { hostServices } from '../ui/hostServices.ts';
import { showToast } from '../ui/toast.ts';
import { buildResultExportRequest, type ResultExportBase } from './exportRequest.ts';
import { exportErrorText } from './exportErrors.ts';
import { ensureTransferHost } from './hostMount.ts';
import { activeJobFor, isActiveJob, useResultExportJobs } from './jobsStore.ts';
import { makeExportId, resultExportFileName } from './names.ts';
import { formatCount, tr } from './translate.ts';
import { errorText } from '../ui/errorText.ts';

const DONE_NOTICE_MS = 3500;
const ERROR_NOTICE_MS = 5000;
const KEEP_FINISHED_MS = 5000;
const CANCELLED = 'Export cancelled';

const jobs = () => useResultExportJobs.getState();
let stopListening: (() => void) | null = null;

function listen() {
  stopListening ??= onBridgeEvent('export-progress', (data) => {
    if ((data.phase !== 'starting' && data.phase !== 'exporting')) return;
    const job = jobs().jobs.find((item) => item.id === data.exportId && isActiveJob(item));
    if (!job) return;
    jobs().patch(job.id, { phase: data.phase, rowsExported: data.rowsExported });
    // A cancel pressed before the backend registered the export would be lost otherwise.
    if (job.cancelling && data.phase === 'starting') void DBService.CancelResultExport(job.id).catch(() => false);
  });
}

function stopListeningWhenIdle() {
  if (jobs().jobs.some(isActiveJob)) return;
  stopListening?.();
  stopListening = null;
}

interface ExportJobInput {
  key: string;
  name: string;
  format: 'csv' | 'json';
  selectedOnly: boolean;
  build(): ResultExportBase;
}

export async function runResultExport(input: ExportJobInput): Promise<void> {
  if (activeJobFor(input.key)) return;
  ensureTransferHost();
  const id = makeExportId('export-', 8);
  jobs().add({ id, key: input.key, name: input.name, phase: 'choosing', rowsExported: 0, message: '', cancelling: false });
  listen();
  try {
    const base = input.build();
    if (!base.useSnapshot && (!base.query.trim() || !base.connectionId)) throw new Error(tr('dataResult.exportUnavailable'));
    const path = await hostServices.saveFile({
      title: tr('dataResult.saveExportTitle'),
      defaultName: resultExportFileName(input.name, input.selectedOnly, input.format, new Date()),
      filters: [{ name: tr(input.format === 'csv' ? 'dataResult.csvFiles' : 'dataResult.jsonFiles'), patterns: [`*.${input.format}`] }],
    });
    if (!path) {
      jobs().remove(id);
      return;
    }
    jobs().patch(id, { phase: 'starting' });
    const result = await DBService.ExportResultToFile({ ...base, filePath: path, format: input.format, exportId: id });
    if (result.error && result.error !== CANCELLED) throw new Error(result.error);
    const message =
      result.error === CANCELLED
        ? tr('dataResult.exportCancelledRows', { count: formatCount(result.rowsExported) })
        : tr('dataResult.exportDone', { count: formatCount(result.rowsExported), ms: formatCount(result.timeMs) });
    jobs().patch(id, { phase: result.error === CANCELLED ? 'cancelled' : 'done', rowsExported: result.rowsExported, message, cancelling: false });
    showToast(message, DONE_NOTICE_MS);
  } catch (error) {
    const message = tr('dataResult.exportFailed', { message: exportErrorText(errorText(error)) });
    jobs().patch(id, { phase: 'error', message, cancelling: false });
    showToast(message, ERROR_NOTICE_MS);
  } finally {
    stopListeningWhenIdle();
    setTimeout(() => {
      const job = jobs().jobs.find((item) => item.id === id);
      if (job && !isActiveJob(job)) jobs().remove(id);
    }, KEEP_FINISHED_MS);
  }
}

export async function cancelResultExport(id: string): Promise<void> {
  const job = jobs().jobs.find((item) => item.id === id);
  if (!job || !isActiveJob(job) || job.phase === 'choosing' || job.cancelling) return;
  jobs().patch(id, { cancelling: true });
  try {
    await DBService.CancelResultExport(id);
  } catch (error) {
    jobs().patch(id, { cancelling: false });
    showToast(tr('dataResult.exportCancelFailed', { message: errorText(error) }), ERROR_NOTICE_MS);
  }
}

/** The results panel's Export menu. */
export function exportFromResultsPanel(request: ExportRequest): Promise<void> {
  const selectedOnly = request.selectedRowIndexes !== undefined;
  return runResultExport({
    key: request.key,
    name: request.fileBaseName,
    format: request.format,
    selectedOnly,
    build: () =>
      buildResultExportRequest({
        result: request.result,
        shownQuery: request.query,
        connectionId: request.connectionId,
        ...(selectedOnly ? { selectedRowIndexes: request.selectedRowIndexes } : {}),
      }),
  });
}

const EMPTY_RESULT: QueryResult = {
  rowsTruncated: false,
  columns: [],
  columnTypes: {},
  rows: [],
  error: '',
  warning: '',
  time: 0,
  rowsAffected: 0,
  isExec: false,
};

/** The sidebar's table menu: always the whole table, run again on the server. */
export function exportTableFromSidebar(projectId: string, database: string, table: string, format: 'csv' | 'json'): Promise<void> {
  return runResultExport({
    key: `sidebar:${projectId}:${database}:${table}`,
    name: table,
    format,
    selectedOnly: false,
    build: () =>
      buildResultExportRequest({ result: EMPTY_RESULT, shownQuery: `SELECT * FROM ${quoteTableName(database, table)};`, connectionId: projectId }),
  });
}
