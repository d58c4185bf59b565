// The strip of a console's result tabs: names, a spinner while running, close, and the menu.

import type { KeyboardEvent, MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { i18next } from '../../i18n/index.ts';
import { CloseIcon, PanelIcon, ScriptIcon, Spinner } from '../../shell/workspace/icons.tsx';
import type { ResultTab } from '../../shell/workspace/workspaceTab.ts';
import { workspaceTabsStores } from '../../shell/workspace/workspaceTabsStore.ts';
import { openContextMenu } from '../../ui/ContextMenu.tsx';
import { Tooltip } from '../../ui/Tooltip.tsx';
import { activateResultTab, closeAllSubResultTabs, closeOtherSubResultTabs, closeSubResultTab } from './resultTabActions.ts';

export const RESULT_TAB_MENU = 'result-tab';
const MENU_WIDTH = 160;
const MENU_HEIGHT = 100;

function openResultTabMenu(event: MouseEvent, projectId: string, tabId: string, resultTabId: string) {
  event.preventDefault();
  activateResultTab(projectId, tabId, resultTabId);
  const t = i18next.t.bind(i18next);
  openContextMenu({
    owner: RESULT_TAB_MENU,
    x: event.clientX,
    y: event.clientY,
    width: MENU_WIDTH,
    height: MENU_HEIGHT,
    entries: [
      { kind: 'item', label: t('contextMenu.close'), onSelect: () => closeSubResultTab(projectId, tabId, resultTabId), testId: 'result-tab-close' },
      { kind: 'item', label: t('contextMenu.closeOthers'), onSelect: () => closeOtherSubResultTabs(projectId, tabId, resultTabId), testId: 'result-tab-close-others' },
      { kind: 'item', label: t('contextMenu.closeAll'), onSelect: () => closeAllSubResultTabs(projectId, tabId), testId: 'result-tab-close-all' },
    ],
  });
}

interface ResultTabStripProps {
  projectId: string;
  tabId: string;
  resultTabs: ResultTab[];
  activeId: string | undefined;
}

export function ResultTabStrip({ projectId, tabId, resultTabs, activeId }: ResultTabStripProps) {
  const { t } = useTranslation();
  const minimized = workspaceTabsStores.use(projectId, (state) => state.isSqlResultsMinimized);
  const setMinimized = workspaceTabsStores.use(projectId, (state) => state.setSqlResultsMinimized);
  const onKey = (event: KeyboardEvent, id: string) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    activateResultTab(projectId, tabId, id);
  };
  const toggleLabel = minimized ? t('query.restoreResults') : t('query.minimizeResults');
  return (
    <div className="result-tab-strip" data-testid="result-tab-strip">
      <div className="result-tabs" role="tablist" aria-label={t('query.resultTabs')}>
        {resultTabs.length === 0 && <span className="result-tabs-title">{t('query.resultsTitle')}</span>}
        {resultTabs.map((result) => (
          <div
            key={result.id}
            role="tab"
            tabIndex={0}
            aria-selected={result.id === activeId}
            className={`result-tab${result.id === activeId ? ' active' : ''}`}
            data-testid="result-tab"
            data-result-tab-id={result.id}
            onClick={() => activateResultTab(projectId, tabId, result.id)}
            onKeyDown={(event) => onKey(event, result.id)}
            onContextMenu={(event) => openResultTabMenu(event, projectId, tabId, result.id)}
          >
            <ScriptIcon size={12} />
            <Tooltip content={result.name}>
              <span className="result-tab-name">{result.name}</span>
            </Tooltip>
            {result.isExecuting && <Spinner size={11} />}
            <button
              type="button"
              className="result-tab-close"
              aria-label={t('common.close')}
              onClick={(event) => {
                event.stopPropagation();
                closeSubResultTab(projectId, tabId, result.id);
              }}
            >
              <CloseIcon size={10} />
            </button>
          </div>
        ))}
      </div>
      <Tooltip content={toggleLabel}>
        <button type="button" className="result-strip-toggle" aria-label={toggleLabel} onClick={() => setMinimized(!minimized)}>
          <PanelIcon size={14} />
        </button>
      </Tooltip>
    </div>
  );
}
