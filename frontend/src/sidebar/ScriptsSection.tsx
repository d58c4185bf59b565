import { useEffect, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { folderPathNames, scriptCountIn, type SavedScript, type ScriptFolder } from '../scripts/library.ts';
import { scriptsStores } from '../scripts/scriptsStore.ts';
import { buildTreeRows, type TreeRow } from '../scripts/treeRows.ts';
import { ScriptIcon } from '../shell/workspace/icons.tsx';
import { useShortcutDisplay } from '../shell/workspace/preferences.ts';
import { workspaceTabsStores } from '../shell/workspace/workspaceTabsStore.ts';
import { openContextMenu, type MenuEntry } from '../ui/ContextMenu.tsx';
import { HighlightedName } from '../ui/search/HighlightedName.tsx';
import { Tooltip } from '../ui/Tooltip.tsx';
import { DotsIcon, FolderIcon, FolderOpenIcon, NewFolderIcon, SortTimeIcon } from './icons.tsx';
import { PlusIcon } from '../shell/workspace/icons.tsx';
import { onActivateKey } from './OpenTabsSection.tsx';
import * as actions from './scriptActions.ts';
import { IconButton, Section } from './Section.tsx';
import { sidebarStates } from './sidebarState.ts';
import { useScriptDrag } from './useScriptDrag.ts';

export const SCRIPT_MENU_OWNER = 'sidebar-scripts';
const MENU_WIDTH = 180;
const INDENT_PX = 14;

function RenameField({ projectId }: { projectId: string }) {
  const draft = sidebarStates.use(projectId, (state) => state.rename?.draft ?? '');
  const view = sidebarStates.get(projectId).getState();
  return (
    <input
      className="sb-rename"
      data-testid="sidebar-rename-input"
      autoFocus
      value={draft}
      spellCheck={false}
      onFocus={(event) => event.currentTarget.select()}
      onChange={(event) => {
        const rename = sidebarStates.get(projectId).getState().rename;
        if (rename) view.setRename({ ...rename, draft: event.target.value });
      }}
      onClick={(event) => event.stopPropagation()}
      onBlur={() => void actions.commitRename(projectId)}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === 'Enter') void actions.commitRename(projectId);
        if (event.key === 'Escape') view.setRename(null);
      }}
    />
  );
}

export function ScriptsSection({ projectId, tokens }: { projectId: string; tokens: readonly string[] }) {
  const { t } = useTranslation();
  const newConsoleShortcut = useShortcutDisplay('newConsole');
  const scripts = scriptsStores.use(projectId, (state) => state.savedScripts);
  const folders = scriptsStores.use(projectId, (state) => state.scriptFolders);
  const sortMode = sidebarStates.use(projectId, (state) => state.sortMode);
  const expanded = sidebarStates.use(projectId, (state) => state.expanded);
  const rename = sidebarStates.use(projectId, (state) => state.rename);
  const drag = sidebarStates.use(projectId, (state) => state.drag);
  const highlight = sidebarStates.use(projectId, (state) => state.highlights.find((h) => h.section === 'scripts')?.id);
  const activeTabId = workspaceTabsStores.use(projectId, (state) => state.activeTabId);
  const view = sidebarStates.get(projectId).getState();
  const { onPointerDown, clickSuppressed } = useScriptDrag(projectId);
  const library = { folders, scripts };
  const tree = buildTreeRows(library, sortMode, tokens, expanded);

  const searchExpandedKey = [...tree.searchExpanded].join('\u0000');
  useEffect(() => {
    if (searchExpandedKey) sidebarStates.get(projectId).getState().setExpanded(searchExpandedKey.split('\u0000'), true);
  }, [projectId, searchExpandedKey]);

  const menuAt = (x: number, y: number, entries: MenuEntry[]) =>
    openContextMenu({ owner: SCRIPT_MENU_OWNER, x, y, width: MENU_WIDTH, height: entries.length * 28, entries });

  const scriptMenu = (script: SavedScript): MenuEntry[] => [
    { kind: 'item', label: t('scripts.rename'), onSelect: () => actions.startRename(projectId, 'script', script.id), testId: 'script-menu-rename' },
    { kind: 'separator' },
    { kind: 'item', label: t('common.delete'), destructive: true, onSelect: () => void actions.deleteScript(projectId, script), testId: 'script-menu-delete' },
  ];
  const folderMenu = (folder: ScriptFolder): MenuEntry[] => [
    { kind: 'item', label: t('scripts.rename'), onSelect: () => actions.startRename(projectId, 'folder', folder.id), testId: 'folder-menu-rename' },
    { kind: 'item', label: t('scripts.newSubfolder'), onSelect: () => actions.createFolderAndRename(projectId, folder.id), testId: 'folder-menu-subfolder' },
    { kind: 'item', label: t('scripts.newScript'), onSelect: () => actions.newScriptIn(projectId, folder.id), testId: 'folder-menu-new-script' },
    { kind: 'separator' },
    { kind: 'item', label: t('scripts.deleteFolder'), destructive: true, onSelect: () => void actions.deleteFolder(projectId, folder.id), testId: 'folder-menu-delete' },
  ];
  const emptySpaceMenu = (event: MouseEvent) => {
    if ((event.target as Element).closest('[data-drag-id]')) return;
    event.preventDefault();
    menuAt(event.clientX, event.clientY, [
      { kind: 'item', label: t('scripts.newFolder'), onSelect: () => actions.createFolderAndRename(projectId) },
      { kind: 'item', label: t('scripts.newScript'), onSelect: () => actions.newScriptIn(projectId) },
    ]);
  };

  const rowClasses = (row: TreeRow, id: string) => {
    const classes = ['sb-row', `sb-${row.kind}`];
    if (drag?.id === id && drag.kind === row.kind) classes.push('dragging');
    if (drag?.target?.id === id && drag.target.kind === row.kind) classes.push(`drop-${drag.target.position}`);
    if (highlight === id && row.kind === 'script') classes.push('locate-highlight');
    return classes.join(' ');
  };

  const renderRow = (row: TreeRow) => {
    const indent = { paddingLeft: 8 + row.depth * INDENT_PX };
    const actionButton = (label: string, entries: () => MenuEntry[]) => (
      <button
        type="button"
        className="sb-row-action"
        aria-label={label}
        onClick={(event) => {
          event.stopPropagation();
          const rect = (event.currentTarget.closest('.sb-row') ?? event.currentTarget).getBoundingClientRect();
          menuAt(rect.right + 4, rect.top, entries());
        }}
      >
        <DotsIcon />
      </button>
    );
    if (row.kind === 'folder') {
      const { folder } = row;
      const renaming = rename?.kind === 'folder' && rename.id === folder.id;
      const path = folderPathNames(folders, folder.id).join(' / ');
      const toggle = () => {
        if (renaming || clickSuppressed() || sortMode === 'date') return;
        view.setExpanded([folder.id], !row.expanded);
      };
      return (
        <div
          key={`f:${folder.id}`}
          className={rowClasses(row, folder.id)}
          style={indent}
          role="treeitem"
          aria-expanded={sortMode === 'folder' ? row.expanded : undefined}
          tabIndex={0}
          data-testid="sidebar-folder"
          data-folder-name={folder.name}
          data-drag-id={folder.id}
          data-drag-kind="folder"
          onPointerDown={(event) => onPointerDown(event, { id: folder.id, kind: 'folder', name: folder.name })}
          onClick={toggle}
          onKeyDown={onActivateKey(toggle)}
          onContextMenu={(event) => {
            event.preventDefault();
            menuAt(event.clientX, event.clientY, folderMenu(folder));
          }}
        >
          <span className="sb-row-icon type-folder">{row.expanded ? <FolderOpenIcon /> : <FolderIcon />}</span>
          {renaming ? (
            <RenameField projectId={projectId} />
          ) : (
            <Tooltip content={path} className="sb-row-name-wrap">
              <span className="sb-row-name">
                <HighlightedName text={folder.name} tokens={tokens} />
                <span className="sb-folder-count" data-testid="folder-count">{` (${scriptCountIn(library, folder.id)})`}</span>
              </span>
            </Tooltip>
          )}
          {actionButton(t('scripts.folderActions'), () => folderMenu(folder))}
        </div>
      );
    }
    const { script } = row;
    const renaming = rename?.kind === 'script' && rename.id === script.id;
    const open = () => {
      if (renaming || clickSuppressed()) return;
      actions.openScript(projectId, script);
    };
    return (
      <div
        key={`s:${script.id}`}
        className={`${rowClasses(row, script.id)}${activeTabId === script.id ? ' active' : ''}`}
        style={indent}
        role="treeitem"
        tabIndex={0}
        data-testid="sidebar-script"
        data-script-name={script.name}
        data-locate={`scripts:${script.id}`}
        data-drag-id={script.id}
        data-drag-kind="script"
        onPointerDown={(event) => onPointerDown(event, { id: script.id, kind: 'script', name: script.name })}
        onClick={open}
        onKeyDown={onActivateKey(open)}
        onContextMenu={(event) => {
          event.preventDefault();
          menuAt(event.clientX, event.clientY, scriptMenu(script));
        }}
      >
        <span className="sb-row-icon type-script">
          <ScriptIcon size={13} />
        </span>
        {renaming ? (
          <RenameField projectId={projectId} />
        ) : (
          <Tooltip content={script.name} className="sb-row-name-wrap">
            <span className="sb-row-name">
              <HighlightedName text={script.name} tokens={tokens} />
            </span>
          </Tooltip>
        )}
        {actionButton(t('scripts.scriptActions'), () => scriptMenu(script))}
      </div>
    );
  };

  const draggedScript = drag?.kind === 'script' ? scripts.find((script) => script.id === drag.id) : undefined;
  const headerActions = (
    <>
      <IconButton
        label={sortMode === 'folder' ? t('scripts.sortByTime') : t('scripts.sortByFolder')}
        active={sortMode === 'date'}
        onClick={view.toggleSortMode}
        testId="scripts-sort"
      >
        <SortTimeIcon />
      </IconButton>
      <IconButton label={t('scripts.newFolder')} onClick={() => actions.createFolderAndRename(projectId)} testId="scripts-new-folder">
        <NewFolderIcon />
      </IconButton>
      <IconButton
        label={t('scripts.newScript')}
        tooltip={newConsoleShortcut ? t('common.withShortcut', { label: t('scripts.newScript'), shortcut: newConsoleShortcut }) : t('scripts.newScript')}
        onClick={() => actions.newScriptIn(projectId)}
        testId="scripts-new-script"
      >
        <PlusIcon size={14} />
      </IconButton>
    </>
  );

  return (
    <Section projectId={projectId} section="scripts" title={t('scripts.title')} count={tree.scriptCount} actions={headerActions} onContextMenu={emptySpaceMenu}>
      {draggedScript?.folderId && (
        <div className={`sb-drop-root${drag?.target?.kind === 'root' ? ' active' : ''}`} data-drop-root data-testid="drop-to-root">
          {t('scripts.dropToRoot')}
        </div>
      )}
      {tree.rows.length === 0 ? (
        tokens.length > 0 ? (
          <button type="button" className="sb-empty sb-empty-action" onClick={() => view.setSearch('')}>
            {t('scripts.noMatchingScripts')}
          </button>
        ) : (
          <div className="sb-empty">{t('scripts.noScripts')}</div>
        )
      ) : (
        <div role="tree" aria-label={t('scripts.title')} className="sb-tree" data-testid="scripts-tree">
          {tree.rows.map(renderRow)}
        </div>
      )}
    </Section>
  );
}
