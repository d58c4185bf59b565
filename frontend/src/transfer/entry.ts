// What the results views and the sidebar call; the export code loads on first use.

import type { ExportRequest } from '../results/panel/types.ts';

export { useIsExporting } from './jobsStore.ts';

export function resultViewExportKey(connectionId: string, viewId: string): string {
  return `result:${connectionId}:${viewId}`;
}

export function exportResult(request: ExportRequest): void {
  void import('./resultExport.ts').then(({ exportFromResultsPanel }) => exportFromResultsPanel(request));
}

export function exportSidebarTable(projectId: string, database: string, table: string, format: 'csv' | 'json'): void {
  void import('./resultExport.ts').then(({ exportTableFromSidebar }) => exportTableFromSidebar(projectId, database, table, format));
}
