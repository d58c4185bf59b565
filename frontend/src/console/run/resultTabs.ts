// Result tabs of a console: naming, the ten-tab window and what closing leaves active.

import type { ResultTab } from '../../shell/workspace/workspaceTab.ts';

export const MAX_RESULT_TABS = 10;
export const RESULT_TAB_ID_PREFIX = 'subresult-';

// Names stay "Result N" in every language: the number is read back from them.
const RESULT_NAME = /^result\s+(\d+)$/i;

export function nextResultTabName(tabs: readonly Pick<ResultTab, 'name'>[]): string {
  let highest = 0;
  for (const tab of tabs) {
    const match = RESULT_NAME.exec(tab.name.trim());
    if (match) highest = Math.max(highest, Number(match[1]));
  }
  return `Result ${highest + 1}`;
}

/** A fresh id; "subresult-" and the time, nudged when a tab of that millisecond exists. */
export function newResultTabId(tabs: readonly Pick<ResultTab, 'id'>[], now: number): string {
  let id = `${RESULT_TAB_ID_PREFIX}${now}`;
  while (tabs.some((tab) => tab.id === id)) id += '-1';
  return id;
}

/** Appends the tab and keeps only the newest ten. */
export function withResultTab(tabs: readonly ResultTab[], tab: ResultTab): ResultTab[] {
  return [...tabs, tab].slice(-MAX_RESULT_TABS);
}

export interface ResultTabsAfterClose {
  tabs: ResultTab[];
  activeId: string | undefined;
  removedIds: string[];
}

/** Closing one tab: the tab that takes its place (or the new last one) becomes active if it was. */
export function closeResultTab(tabs: readonly ResultTab[], activeId: string | undefined, closingId: string): ResultTabsAfterClose {
  const index = tabs.findIndex((tab) => tab.id === closingId);
  if (index < 0) return { tabs: [...tabs], activeId, removedIds: [] };
  const rest = tabs.filter((tab) => tab.id !== closingId);
  let active = activeId;
  if (activeId === closingId) active = (rest[index] ?? rest[rest.length - 1])?.id;
  return { tabs: rest, activeId: active, removedIds: [closingId] };
}

export function closeOtherResultTabs(tabs: readonly ResultTab[], keepId: string): ResultTabsAfterClose {
  const keep = tabs.filter((tab) => tab.id === keepId);
  if (keep.length === 0) return { tabs: [...tabs], activeId: undefined, removedIds: [] };
  return { tabs: keep, activeId: keepId, removedIds: tabs.filter((tab) => tab.id !== keepId).map((tab) => tab.id) };
}

export function closeAllResultTabs(tabs: readonly ResultTab[]): ResultTabsAfterClose {
  return { tabs: [], activeId: undefined, removedIds: tabs.map((tab) => tab.id) };
}
