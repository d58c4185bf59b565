// The fields of a workspace tab that the table view owns, and one way to patch them.

import { workspaceTabsStores } from '../../shell/workspace/workspaceTabsStore.ts';
import type { WorkspaceTab } from '../../shell/workspace/workspaceTab.ts';
import type { SortDirection } from '../filter/filterText.ts';

export interface TableTab extends Omit<WorkspaceTab, 'columnDetails' | 'sortDirection'> {
  sortDirection?: SortDirection | '';
  columnDetails?: Record<string, string>;
  isLoadingTotalRows?: boolean;
}

export type TableTabPatch = Partial<Omit<TableTab, 'id' | 'type'>>;

export function tableTabOf(projectId: string, tabId: string): TableTab | null {
  const tab = workspaceTabsStores.get(projectId).getState().tabs.find((entry) => entry.id === tabId);
  return tab && tab.type === 'table' ? (tab as TableTab) : null;
}

export function patchTableTab(projectId: string, tabId: string, patch: TableTabPatch): void {
  // The tab record is the workspace's; the table view adds its own fields to it.
  workspaceTabsStores.get(projectId).getState().updateTab(tabId, patch as Partial<WorkspaceTab>);
}
