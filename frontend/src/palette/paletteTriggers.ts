// Opening and closing the palettes: the toolbar commands and the keys (double Shift, the
// search and column jump shortcuts, Escape). The views load on first use.

import { getShortcut, matchesShortcut } from '../shell/shortcuts/index.ts';
import { useRootStore } from '../shell/workspace/rootStore.ts';
import type { WorkspaceTab } from '../shell/workspace/workspaceTab.ts';
import { workspaceTabsStores } from '../shell/workspace/workspaceTabsStore.ts';
import { closeContextMenu } from '../ui/contextMenuStore.ts';
import { useDialogQueue } from '../ui/dialogQueue.ts';
import { jumpSourceOf } from './columnJump.ts';
import {
  closeColumnJumpPalette,
  closeSearchPalette,
  jumpStateOf,
  NO_PROJECT,
  openColumnJumpPalette,
  openSearchPalette,
  searchStateOf,
} from './paletteStore.ts';

export const DOUBLE_SHIFT_MS = 300;
/** Marks the palettes' own modal panels, which must not block their own keys. */
export const PALETTE_ATTRIBUTE = 'data-palette';

let hostLoading: Promise<void> | null = null;

function ensureHost(): Promise<void> {
  hostLoading ??= import('./PaletteHost.tsx')
    .then((module) => module.mountPaletteHost())
    .catch((error: unknown) => {
      hostLoading = null;
      console.error('Failed to load the search palette', error);
    });
  return hostLoading;
}

/** The active project's id, or the no-project key. */
export function activePaletteKey(): string {
  const { activeProjectId, projects } = useRootStore.getState();
  return activeProjectId && projects.some((project) => project.id === activeProjectId) ? activeProjectId : NO_PROJECT;
}

function anyPaletteOpen(key: string): boolean {
  return searchStateOf(key).open || jumpStateOf(key).open;
}

export function showSearchPalette(key: string): void {
  if (anyPaletteOpen(key)) return;
  openSearchPalette(key);
  void ensureHost();
}

export function showColumnJump(projectId: string, tab: WorkspaceTab | null): void {
  if (anyPaletteOpen(projectId) || !jumpSourceOf(tab)) return;
  openColumnJumpPalette(projectId);
  void ensureHost();
}

function activeTab(projectId: string): WorkspaceTab | null {
  const { tabs, activeTabId } = workspaceTabsStores.get(projectId).getState();
  return tabs.find((tab) => tab.id === activeTabId) ?? null;
}

/** Another dialog on screen keeps the keyboard. */
function otherModalOpen(): boolean {
  if (useDialogQueue.getState().queue.length > 0) return true;
  return document.querySelector(`[aria-modal="true"]:not([${PALETTE_ATTRIBUTE}])`) !== null;
}

function consume(event: KeyboardEvent): void {
  event.preventDefault();
  event.stopPropagation();
}

let lastShiftAt = Number.NEGATIVE_INFINITY;

function onEscape(key: string, event: KeyboardEvent): void {
  if (key !== NO_PROJECT) closeContextMenu();
  const search = searchStateOf(key);
  const jump = jumpStateOf(key);
  if (!search.open && !jump.open) return;
  consume(event);
  if (jump.open) closeColumnJumpPalette(key);
  if (search.open && search.openingKey === null) closeSearchPalette(key);
}

function onKeyDown(event: KeyboardEvent): void {
  const key = activePaletteKey();
  if (event.key === 'Escape') return onEscape(key, event);
  if (event.key === 'Shift') {
    if (event.repeat) return;
    const now = performance.now();
    const double = now - lastShiftAt < DOUBLE_SHIFT_MS;
    lastShiftAt = now;
    if (double && !otherModalOpen()) showSearchPalette(key);
    return;
  }
  // Shift+A, Shift+B typed quickly is not a double Shift.
  lastShiftAt = Number.NEGATIVE_INFINITY;
  if (matchesShortcut(event, getShortcut('searchDatabase'))) {
    if (otherModalOpen()) return;
    consume(event);
    showSearchPalette(key);
    return;
  }
  if (key !== NO_PROJECT && matchesShortcut(event, getShortcut('jumpToColumn'))) {
    if (otherModalOpen()) return;
    consume(event);
    showColumnJump(key, activeTab(key));
  }
}

let installed = false;

/** Listens on the window in the capture phase, ahead of the editor and the grid. */
export function installPaletteKeys(): void {
  if (installed) return;
  installed = true;
  window.addEventListener('keydown', onKeyDown, true);
  // Shift-clicks in the grid are not a double Shift either.
  window.addEventListener(
    'pointerdown',
    () => {
      lastShiftAt = Number.NEGATIVE_INFINITY;
    },
    true,
  );
}
