// The menu of a console's result tab: close it, the others, or all.

import { i18next } from '../../i18n/index.ts';
import { openContextMenu } from '../../ui/ContextMenu.tsx';
import { activateResultTab, closeAllSubResultTabs, closeOtherSubResultTabs, closeSubResultTab } from './resultTabActions.ts';

export const RESULT_TAB_MENU = 'result-tab';
const MENU_WIDTH = 160;
const MENU_HEIGHT = 100;

/** Opens at the pointer; the tab it belongs to becomes active. */
export function openResultTabMenu(x: number, y: number, projectId: string, tabId: string, resultTabId: string) {
  activateResultTab(projectId, tabId, resultTabId);
  const t = i18next.t.bind(i18next);
  openContextMenu({
    owner: RESULT_TAB_MENU,
    x,
    y,
    width: MENU_WIDTH,
    height: MENU_HEIGHT,
    entries: [
      { kind: 'item', label: t('contextMenu.close'), onSelect: () => closeSubResultTab(projectId, tabId, resultTabId), testId: 'result-tab-close' },
      { kind: 'item', label: t('contextMenu.closeOthers'), onSelect: () => closeOtherSubResultTabs(projectId, tabId, resultTabId), testId: 'result-tab-close-others' },
      { kind: 'item', label: t('contextMenu.closeAll'), onSelect: () => closeAllSubResultTabs(projectId, tabId), testId: 'result-tab-close-all' },
    ],
  });
}
