// "Locate active item": brings the tab's table or script into view in the sidebar.

import { folderAncestors } from '../scripts/library.ts';
import { scriptsStores } from '../scripts/scriptsStore.ts';
import { layoutStores } from '../shell/workspace/projectStores.ts';
import type { WorkspaceTab } from '../shell/workspace/workspaceTab.ts';
import { workspaceTabsStores } from '../shell/workspace/workspaceTabsStore.ts';
import { sidebarStates, type Highlight } from './sidebarState.ts';
import { selectDatabase } from './tablesRefresh.ts';

export const LOCATE_DELAY_MS = 80;
export const HIGHLIGHT_MS = 1800;

function rowSelector(projectId: string, section: Highlight['section'], id: string): string {
  return `[data-sidebar-project="${CSS.escape(projectId)}"] [data-locate="${section}:${CSS.escape(id)}"]`;
}

function highlightLater(projectId: string, section: Highlight['section'], id: string) {
  setTimeout(() => {
    document.querySelector(rowSelector(projectId, section, id))?.scrollIntoView({ block: 'center' });
    const view = sidebarStates.get(projectId).getState();
    const serial = view.addHighlight({ section, id });
    setTimeout(() => sidebarStates.get(projectId).getState().removeHighlight(serial), HIGHLIGHT_MS);
  }, LOCATE_DELAY_MS);
}

export async function locateInSidebar(projectId: string, given: WorkspaceTab | null): Promise<void> {
  const tabs = workspaceTabsStores.get(projectId).getState();
  const tab = given ?? tabs.tabs.find((candidate) => candidate.id === tabs.activeTabId) ?? null;
  if (!tab) return;
  const layout = layoutStores.get(projectId).getState();
  const view = sidebarStates.get(projectId).getState();
  if ((tab.type === 'table' || tab.type === 'ddl') && tab.tableName) {
    layout.setSectionExpanded('tables', true);
    view.setSearch('');
    await selectDatabase(projectId, tab.dbName);
    sidebarStates.get(projectId).getState().selectTable(tab.tableName);
    highlightLater(projectId, 'tables', tab.tableName);
  } else if (tab.type === 'script') {
    layout.setSectionExpanded('scripts', true);
    view.setSearch('');
    const library = scriptsStores.get(projectId).getState();
    const script = library.savedScripts.find((candidate) => candidate.id === tab.id) ?? library.savedScripts.find((candidate) => candidate.name === tab.name);
    if (script) {
      view.setExpanded(folderAncestors(library.scriptFolders, script.folderId), true);
      highlightLater(projectId, 'scripts', script.id);
    }
  }
  if (layoutStores.get(projectId).getState().expandedSections.opened) highlightLater(projectId, 'opened', tab.id);
}
