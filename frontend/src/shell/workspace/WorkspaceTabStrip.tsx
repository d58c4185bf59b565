import type { MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { i18next } from '../../i18n/index.ts';
import { openContextMenu } from '../../ui/ContextMenu.tsx';
import { Tooltip } from '../../ui/Tooltip.tsx';
import { CloseIcon, DdlIcon, ScriptIcon, Spinner, TableIcon } from './icons.tsx';
import { formatShortcut, useShortcutDisplay } from './preferences.ts';
import { useHorizontalScroll } from './useHorizontalScroll.ts';
import { activateTab, closeLeftTabs, closeOtherTabs, closeRightTabs, closeTab } from './workspaceActions.ts';
import { runCommand, useWorkspaceSlots } from './workspaceSlots.ts';
import type { WorkspaceTab } from './workspaceTab.ts';
import { workspaceTabsStores } from './workspaceTabsStore.ts';
import { writeClipboardText } from '../../ui/clipboard.ts';

export const WORKSPACE_TAB_MENU = 'workspace-tab';
const MENU_WIDTH = 160;
const DIGIT_SHORTCUTS = 9;

function TabIcon({ type }: { type: WorkspaceTab['type'] }) {
  if (type === 'table') return <TableIcon size={14} />;
  if (type === 'ddl') return <DdlIcon size={14} />;
  return <ScriptIcon size={14} />;
}

function openTabMenu(event: MouseEvent, projectId: string, tab: WorkspaceTab) {
  event.preventDefault();
  const t = i18next.t.bind(i18next);
  const tabs = workspaceTabsStores.get(projectId).getState().tabs;
  const index = tabs.findIndex((candidate) => candidate.id === tab.id);
  const canLocate = !!useWorkspaceSlots.getState().commands.locateInSidebar;
  openContextMenu({
    owner: WORKSPACE_TAB_MENU,
    x: event.clientX,
    y: event.clientY,
    width: MENU_WIDTH,
    height: tab.type === 'table' ? 168 : 120,
    entries: [
      { kind: 'item', label: t('contextMenu.locateInSidebar'), disabled: !canLocate, onSelect: () => runCommand('locateInSidebar', projectId, tab) },
      {
        kind: 'item',
        label: t('contextMenu.copyName'),
        hidden: tab.type !== 'table',
        onSelect: () => {
          writeClipboardText(tab.tableName ?? tab.name).catch((error: unknown) => console.error('Failed to copy the table name', error));
        },
      },
      { kind: 'separator' },
      { kind: 'item', label: t('contextMenu.close'), onSelect: () => void closeTab(projectId, tab.id) },
      { kind: 'item', label: t('contextMenu.closeOtherTabs'), disabled: tabs.length <= 1, onSelect: () => void closeOtherTabs(projectId, tab.id) },
      { kind: 'item', label: t('contextMenu.closeLeftTabs'), disabled: index <= 0, onSelect: () => void closeLeftTabs(projectId, tab.id) },
      {
        kind: 'item',
        label: t('contextMenu.closeRightTabs'),
        disabled: index >= tabs.length - 1,
        onSelect: () => void closeRightTabs(projectId, tab.id),
      },
    ],
  });
}

function WorkspaceTabItem({ projectId, tab, index, active }: { projectId: string; tab: WorkspaceTab; index: number; active: boolean }) {
  const { t } = useTranslation();
  const closeShortcut = useShortcutDisplay('closeTab');
  const nameTip = index < DIGIT_SHORTCUTS ? t('common.withShortcut', { label: tab.name, shortcut: formatShortcut(`Mod+${index + 1}`) }) : tab.name;
  const closeTip = active && closeShortcut ? t('common.withShortcut', { label: t('common.close'), shortcut: closeShortcut }) : t('common.close');
  return (
    <div
      role="tab"
      tabIndex={0}
      aria-selected={active}
      data-active={active}
      data-testid="workspace-tab"
      data-tab-id={tab.id}
      className={`workspace-tab type-${tab.type}${active ? ' active' : ''}`}
      onClick={() => activateTab(projectId, tab.id)}
      onKeyDown={(event) => {
        if (event.target !== event.currentTarget) return;
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          activateTab(projectId, tab.id);
        }
      }}
      onContextMenu={(event) => openTabMenu(event, projectId, tab)}
    >
      <span className="workspace-tab-icon">
        <TabIcon type={tab.type} />
      </span>
      <Tooltip content={nameTip} className="workspace-tab-label">
        <span className="workspace-tab-text">{tab.name}</span>
      </Tooltip>
      {tab.isExecuting && <Spinner size={12} />}
      <Tooltip content={closeTip}>
        <button
          type="button"
          className={`tab-close${tab.dirty ? ' is-dirty' : ''}`}
          aria-label={closeTip}
          data-testid="workspace-tab-close"
          onClick={(event) => {
            event.stopPropagation();
            void closeTab(projectId, tab.id);
          }}
        >
          <span className="dirty-dot" aria-hidden="true" />
          <CloseIcon size={12} />
        </button>
      </Tooltip>
    </div>
  );
}

export function WorkspaceTabStrip({ projectId }: { projectId: string }) {
  const { t } = useTranslation();
  const tabs = workspaceTabsStores.use(projectId, (state) => state.tabs);
  const activeTabId = workspaceTabsStores.use(projectId, (state) => state.activeTabId);
  const strip = useHorizontalScroll<HTMLDivElement>(activeTabId || null);
  return (
    <div ref={strip.ref} className={`workspace-tabs${strip.className}`} role="tablist" aria-label={t('workspace.tabs')} data-testid="workspace-tabs">
      {tabs.map((tab, index) => (
        <WorkspaceTabItem key={tab.id} projectId={projectId} tab={tab} index={index} active={tab.id === activeTabId} />
      ))}
    </div>
  );
}
