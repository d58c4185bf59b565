// A table tab: the WHERE bar above the results panel, both bound to the tab record.

import { useCallback } from 'react';
import type { TabContentProps } from '../../shell/workspace/workspaceSlots.ts';
import { openRowContextMenu, provideGridFilterApplier } from '../contextMenu/gridMenus.ts';
import { filterSortDirection } from '../filter/filterText.ts';
import { WhereBar } from '../filter/WhereBar.tsx';
import { ResultsPanel, type ResultView, type ResultViewPatch } from '../panel/ResultsPanel.tsx';
import {
  applyTableFilter,
  getTableCountQuery,
  getTableExportQuery,
  handleSortData,
  refreshTable,
  runTableFilter,
  stopTableExecution,
} from './tableTabActions.ts';
import { patchTableTab, type TableTab, type TableTabPatch } from './tableTabRecord.ts';
import { useViewEntryPoints } from '../useViewEntryPoints.ts';

provideGridFilterApplier((projectId, tabId, filter, limit) => void applyTableFilter(projectId, tabId, filter, limit));

export default function TableTabView({ projectId, tab: workspaceTab }: TabContentProps) {
  const tab = workspaceTab as TableTab;
  const tabId = tab.id;
  const filter = tab.filter ?? '';
  const onPatch = useCallback((patch: ResultViewPatch) => patchTableTab(projectId, tabId, patch as TableTabPatch), [projectId, tabId]);
  const view: ResultView = { ...tab, name: tab.name, columnDetails: tab.columnDetails };
  const result = tab.result ?? null;
  const entryPoints = useViewEntryPoints(projectId, view, () => refreshTable(projectId, tabId));

  const whereBar = (
    <WhereBar
      projectId={projectId}
      tabId={tabId}
      dbName={tab.dbName}
      tableName={tab.tableName ?? ''}
      filter={filter}
      columns={result?.columns ?? []}
      columnTypes={result?.columnTypes ?? {}}
      isExecuting={!!tab.isExecuting}
      onFilterChange={(text) => patchTableTab(projectId, tabId, { filter: text, totalRows: null })}
      onApply={(text) => void applyTableFilter(projectId, tabId, text, tab.limit)}
      onRun={(text) => void runTableFilter(projectId, tabId, text)}
      onStop={() => stopTableExecution(projectId, tabId)}
    />
  );

  return (
    <div className="table-tab-view" data-testid="table-tab-view">
      <ResultsPanel
        projectId={projectId}
        kind="table"
        view={view}
        onPatch={onPatch}
        aboveGrid={whereBar}
        onRefresh={() => void refreshTable(projectId, tabId)}
        onSort={(column, direction) => void handleSortData(projectId, tabId, column, direction)}
        sortOf={(column) => filterSortDirection(filter, column)}
        onApplyLimit={(limit) => void refreshTable(projectId, tabId, limit)}
        exportQuery={getTableExportQuery(tab)}
        countQuery={getTableCountQuery(tab)}
        onRowContextMenu={(request) => openRowContextMenu(projectId, request)}
        {...entryPoints.panelProps}
      />
      {entryPoints.dialog}
    </div>
  );
}
