import { useEffect } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { ScriptNameDialogHost } from '../scripts/ScriptNameDialog.tsx';
import { scriptsStores } from '../scripts/scriptsStore.ts';
import { ensureSqlHistoryLoaded } from '../shell/history/sqlHistory.ts';
import { CloseIcon, SearchIcon } from '../shell/workspace/icons.tsx';
import { onProjectClosed, useRootStore } from '../shell/workspace/rootStore.ts';
import { searchTokens } from '../ui/search/match.ts';
import { LocateIcon } from './icons.tsx';
import { locateInSidebar } from './locate.ts';
import { OpenTabsSection } from './OpenTabsSection.tsx';
import { ScriptsSection } from './ScriptsSection.tsx';
import { IconButton } from './Section.tsx';
import { sidebarStates } from './sidebarState.ts';
import { TablesSection } from './TablesSection.tsx';
import { loadInitialTables } from './tablesRefresh.ts';
import './sidebar.css';

// A closed project's library and view state go with it.
onProjectClosed((projectId) => {
  scriptsStores.drop(projectId);
  sidebarStates.drop(projectId);
});

function DragLabel({ projectId }: { projectId: string }) {
  const drag = sidebarStates.use(projectId, (state) => state.drag);
  if (!drag) return null;
  return createPortal(
    <div className="sb-drag-label" style={{ left: drag.x + 8, top: drag.y - 12 }} data-testid="sidebar-drag-label">
      {drag.name}
    </div>,
    document.body,
  );
}

/** The workspace's left column: one search over open tabs, saved scripts and tables. */
export function Sidebar({ projectId }: { projectId: string }) {
  const { t } = useTranslation();
  const database = useRootStore((state) => state.projects.find((project) => project.id === projectId)?.dbname ?? '');
  const search = sidebarStates.use(projectId, (state) => state.search);
  const setSearch = sidebarStates.use(projectId, (state) => state.setSearch);
  const tokens = searchTokens(search);

  useEffect(() => {
    const scripts = scriptsStores.get(projectId).getState();
    void scripts.ensureLoaded();
    void loadInitialTables(projectId, database);
    void ensureSqlHistoryLoaded(projectId);
    // The library is read again the next time this workspace shows.
    return () => {
      if (scriptsStores.has(projectId)) scriptsStores.get(projectId).getState().markUnloaded();
    };
  }, [projectId, database]);

  return (
    <div className="sb" data-sidebar-project={projectId} data-testid="workspace-sidebar">
      <div className="sb-search">
        <SearchIcon size={13} className="sb-search-icon" />
        <input
          className="sb-search-input"
          data-testid="sidebar-search"
          value={search}
          placeholder={t('sidebar.searchPlaceholder')}
          spellCheck={false}
          onChange={(event) => setSearch(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Escape' && search) {
              event.stopPropagation();
              setSearch('');
            }
          }}
        />
        {search && (
          <IconButton label={t('sidebar.clearSearch')} onClick={() => setSearch('')} testId="sidebar-clear-search">
            <CloseIcon size={12} />
          </IconButton>
        )}
        <IconButton label={t('sidebar.locateActive')} onClick={() => void locateInSidebar(projectId, null)} testId="sidebar-locate">
          <LocateIcon />
        </IconButton>
      </div>
      <div className="sb-sections">
        <OpenTabsSection projectId={projectId} tokens={tokens} />
        <ScriptsSection projectId={projectId} tokens={tokens} />
        <TablesSection projectId={projectId} tokens={tokens} />
      </div>
      <DragLabel projectId={projectId} />
      <ScriptNameDialogHost />
    </div>
  );
}
