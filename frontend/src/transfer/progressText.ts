// What the database export panel shows for each "export-progress" event.

import type { ExportProgressEvent } from '../bridge/records.ts';

export type Translate = (key: string, options?: Record<string, unknown>) => string;

export interface ExportProgressView {
  detail: string;
  current: number;
  total: number;
}

const TABLE_MESSAGE = /^(\d+)\/(\d+)\s+([\s\S]*)$/;

/**
 * The panel's detail and step counts for an event of this export, or null when the event
 * changes nothing. `tableCount` is the number of chosen tables.
 */
export function exportProgressView(
  event: Pick<ExportProgressEvent, 'phase' | 'rowsExported' | 'message'>,
  tableCount: number,
  t: Translate,
  locale?: string,
): ExportProgressView | null {
  const steps = Math.max(1, tableCount);
  const match = TABLE_MESSAGE.exec(event.message ?? '');
  if (match) {
    const position = Number(match[1]);
    const total = Number(match[2]);
    let detail = t('workspace.transfer.exportingTable', { table: match[3] });
    if (event.rowsExported > 0) {
      detail += ` · ${t('workspace.transfer.rowsWritten', { count: event.rowsExported.toLocaleString(locale) })}`;
    }
    return { detail, current: Math.max(0, position - 1), total: total > 0 ? total : steps };
  }
  if (event.phase === 'done') return { detail: t('workspace.transfer.writingFile'), current: steps, total: steps };
  return null;
}

/** Whole percent of the panel's bar, held within 0 to 100. */
export function progressPercent(current: number, total: number): number {
  const percent = Math.round((current / Math.max(total, 1)) * 100);
  return Math.min(100, Math.max(0, Number.isFinite(percent) ? percent : 0));
}
