// The connections pane: header, filter and the tree of saved connections and databases.

import { useMemo, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { ConnectionConfig } from '../../bridge/records.ts';
import { openContextMenu } from '../../ui/contextMenuStore.ts';
import { Tooltip } from '../../ui/Tooltip.tsx';
import { baseConnectionId, projectIdFor } from '../workspace/projectIdentity.ts';
import { useRootStore } from '../workspace/rootStore.ts';
import { useConnectionDialogStore } from './connectionDialogStore.ts';
import { useConnectionTreeStore } from './connectionTreeStore.ts';
import { ConnectionNode } from './ConnectionTreeRows.tsx';
import { CloseIcon, LocateIcon, PlusIcon, SearchIcon, SidebarCollapseIcon } from './icons.tsx';
import { buildConnectionTree } from './treeFilter.ts';
import './connections.css';

const CONTEXT_MENU_OWNER = 'connection-tree';
const CONTEXT_MENU_WIDTH = 140;
const CONTEXT_MENU_HEIGHT = 40;

async function closeConnection(connId: string) {
  const root = useRootStore.getState();
  const ids = root.projects.filter((project) => baseConnectionId(project) === connId).map((project) => project.id);
  if (await root.closeProjects(ids)) useConnectionTreeStore.getState().forgetConnection(connId);
}

function PaneHeader({ count }: { count: number }) {
  const { t } = useTranslation();
  const hasActiveProject = useRootStore((state) => state.activeProjectId !== null);
  const setSidebarOpen = useRootStore((state) => state.setSidebarOpen);
  const openNew = useConnectionDialogStore((state) => state.openNew);
  const locateActive = useConnectionTreeStore((state) => state.locateActive);
  return (
    <header className="conn-pane-header">
      <h2 className="conn-pane-title">
        {t('connection.connections')}
        <span className="conn-pane-count" data-testid="connections-count">
          {count}
        </span>
      </h2>
      <div className="conn-pane-actions">
        <Tooltip content={t('connection.newConnection')}>
          <button
            type="button"
            className="conn-icon-button"
            aria-label={t('connection.newConnection')}
            data-testid="connections-new"
            onClick={openNew}
          >
            <PlusIcon size={15} />
          </button>
        </Tooltip>
        <Tooltip content={t('connection.locateActive')}>
          <button
            type="button"
            className="conn-icon-button"
            aria-label={t('connection.locateActive')}
            data-testid="connections-locate"
            disabled={!hasActiveProject}
            onClick={locateActive}
          >
            <LocateIcon size={15} />
          </button>
        </Tooltip>
        <Tooltip content={t('chrome.collapseSidebar')}>
          <button
            type="button"
            className="conn-icon-button"
            aria-label={t('chrome.collapseSidebar')}
            data-testid="connections-collapse"
            onClick={() => setSidebarOpen(false)}
          >
            <SidebarCollapseIcon size={15} />
          </button>
        </Tooltip>
      </div>
    </header>
  );
}

function SearchBox() {
  const { t } = useTranslation();
  const search = useConnectionTreeStore((state) => state.search);
  const setSearch = useConnectionTreeStore((state) => state.setSearch);
  return (
    <div className="conn-search">
      <SearchIcon size={13} className="conn-search-icon" />
      <input
        type="text"
        value={search}
        placeholder={t('connection.searchTree')}
        aria-label={t('connection.searchTree')}
        data-testid="connections-search"
        spellCheck={false}
        autoCorrect="off"
        autoCapitalize="off"
        autoComplete="off"
        onChange={(event) => setSearch(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Escape' && search) {
            event.preventDefault();
            setSearch('');
          }
        }}
      />
      {search && (
        <Tooltip content={t('sidebar.clearSearch')}>
          <button
            type="button"
            className="conn-icon-button conn-search-clear"
            aria-label={t('sidebar.clearSearch')}
            data-testid="connections-search-clear"
            onClick={() => setSearch('')}
          >
            <CloseIcon size={12} />
          </button>
        </Tooltip>
      )}
    </div>
  );
}

export function ConnectionsPane() {
  const { t } = useTranslation();
  const connections = useRootStore((state) => state.connections);
  const projects = useRootStore((state) => state.projects);
  const activeProjectId = useRootStore((state) => state.activeProjectId);
  const connecting = useRootStore((state) => state.connecting);
  const expanded = useConnectionTreeStore((state) => state.expanded);
  const databases = useConnectionTreeStore((state) => state.databases);
  const refreshing = useConnectionTreeStore((state) => state.refreshing);
  const search = useConnectionTreeStore((state) => state.search);

  const view = useMemo(
    () => buildConnectionTree({ connections, expanded, databases, loading: refreshing, search }),
    [connections, expanded, databases, refreshing, search],
  );
  const activeProject = projects.find((project) => project.id === activeProjectId) ?? null;
  const activeConnId = activeProject ? baseConnectionId(activeProject) : null;
  const openConnIds = useMemo(() => new Set(projects.map((project) => baseConnectionId(project))), [projects]);

  const tree = useConnectionTreeStore.getState();
  const onContextMenu = (connection: ConnectionConfig) => (event: MouseEvent) => {
    event.preventDefault();
    openContextMenu({
      owner: CONTEXT_MENU_OWNER,
      x: event.clientX,
      y: event.clientY,
      width: CONTEXT_MENU_WIDTH,
      height: CONTEXT_MENU_HEIGHT,
      entries: [
        {
          kind: 'item',
          label: t('connection.closeConnection'),
          testId: 'connection-menu-close',
          onSelect: () => void closeConnection(connection.id),
        },
      ],
    });
  };

  return (
    <aside className="conn-pane" data-testid="connections-pane" aria-label={t('connection.connections')}>
      <PaneHeader count={view.nodes.length} />
      <SearchBox />
      <div className="conn-tree" role="tree" aria-label={t('connection.connections')}>
        {view.nodes.map((node) => {
          const { connection } = node;
          const id = connection.id;
          const cached = databases[id];
          return (
            <ConnectionNode
              key={id}
              node={node}
              tokens={view.tokens}
              databaseCount={cached === undefined ? null : cached.length}
              loading={refreshing.has(id)}
              active={activeConnId === id}
              hasOpenProjects={openConnIds.has(id)}
              activeDatabase={activeConnId === id ? (activeProject?.dbname ?? null) : null}
              isConnecting={(database) => connecting.has(projectIdFor(id, database))}
              onToggle={() => void tree.toggle(id)}
              onRefresh={() => void tree.refresh(id)}
              onEdit={() => useConnectionDialogStore.getState().openEdit(connection)}
              onContextMenu={onContextMenu(connection)}
              onOpenDatabase={(database) =>
                void useRootStore.getState().openDatabaseOfConnection(connection, database)
              }
            />
          );
        })}
        {view.nodes.length === 0 && (
          <p className="conn-empty" data-testid="connections-empty">
            {connections.length === 0 ? t('connection.noSavedConnections') : t('connection.noMatchingConnections')}
          </p>
        )}
      </div>
    </aside>
  );
}
