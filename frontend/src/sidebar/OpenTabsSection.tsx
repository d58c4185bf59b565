import type { KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { CloseIcon, DdlIcon, ScriptIcon, TableIcon } from '../shell/workspace/icons.tsx';
import { activateTab, closeTab } from '../shell/workspace/workspaceActions.ts';
import type { WorkspaceTab } from '../shell/workspace/workspaceTab.ts';
import { workspaceTabsStores } from '../shell/workspace/workspaceTabsStore.ts';
import { HighlightedName } from '../ui/search/HighlightedName.tsx';
import { matchesAll } from '../ui/search/match.ts';
import { Tooltip } from '../ui/Tooltip.tsx';
import { Section } from './Section.tsx';
import { sidebarStates } from './sidebarState.ts';

function TypeIcon({ tab }: { tab: WorkspaceTab }) {
  if (tab.type === 'table') return <TableIcon size={13} />;
  if (tab.type === 'ddl') return <DdlIcon size={13} />;
  return <ScriptIcon size={13} />;
}

export function onActivateKey(action: () => void) {
  return (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget || (event.key !== 'Enter' && event.key !== ' ')) return;
    event.preventDefault();
    action();
  };
}

export function OpenTabsSection({ projectId, tokens }: { projectId: string; tokens: readonly string[] }) {
  const { t } = useTranslation();
  const tabs = workspaceTabsStores.use(projectId, (state) => state.tabs);
  const activeId = workspaceTabsStores.use(projectId, (state) => state.activeTabId);
  const highlight = sidebarStates.use(projectId, (state) => state.highlights.find((h) => h.section === 'opened')?.id);
  const clearSearch = sidebarStates.use(projectId, (state) => state.setSearch);
  const listed = tabs.filter((tab) => matchesAll(tab.name, tokens));

  return (
    <Section projectId={projectId} section="opened" title={t('sidebar.openTabs')} count={listed.length}>
      {listed.length === 0 ? (
        tokens.length > 0 ? (
          <button type="button" className="sb-empty sb-empty-action" onClick={() => clearSearch('')}>
            {t('sidebar.noMatchingTabs')}
          </button>
        ) : (
          <div className="sb-empty">{t('sidebar.noOpenTabs')}</div>
        )
      ) : (
        <div role="list">
          {listed.map((tab) => (
            <div
              key={tab.id}
              role="listitem"
              tabIndex={0}
              className={`sb-row${tab.id === activeId ? ' active' : ''}${highlight === tab.id ? ' locate-highlight' : ''}`}
              data-locate={`opened:${tab.id}`}
              data-testid="sidebar-open-tab"
              onClick={() => activateTab(projectId, tab.id)}
              onKeyDown={onActivateKey(() => activateTab(projectId, tab.id))}
            >
              <span className={`sb-row-icon type-${tab.type}`}>
                <TypeIcon tab={tab} />
              </span>
              <Tooltip content={tab.name} className="sb-row-name-wrap">
                <span className="sb-row-name">
                  <HighlightedName text={tab.name} tokens={tokens} />
                </span>
              </Tooltip>
              <button
                type="button"
                className="sb-row-action"
                aria-label={t('sidebar.closeTab')}
                onClick={(event) => {
                  event.stopPropagation();
                  void closeTab(projectId, tab.id);
                }}
              >
                <CloseIcon size={12} />
              </button>
            </div>
          ))}
        </div>
      )}
    </Section>
  );
}
