// At most one context menu is open in the window; opening another replaces it.

import { create } from 'zustand';

export type MenuEntry =
  | { kind: 'separator'; hidden?: boolean }
  | {
      kind: 'item';
      label: string;
      onSelect?: () => void;
      disabled?: boolean;
      hidden?: boolean;
      destructive?: boolean;
      /** Key chord shown at the right edge, already in display form. */
      shortcut?: string;
      submenu?: MenuEntry[];
      testId?: string;
    };

export interface OpenMenu {
  /** Who opened it, so the owner can tell whether its menu is the open one. */
  owner: string;
  x: number;
  y: number;
  width: number;
  height: number;
  entries: MenuEntry[];
}

interface ContextMenuState {
  menu: OpenMenu | null;
  open(menu: OpenMenu): void;
  close(owner?: string): void;
}

export const useContextMenuStore = create<ContextMenuState>((set, get) => ({
  menu: null,
  open: (menu) => set({ menu }),
  close: (owner) => {
    const current = get().menu;
    if (!current) return;
    if (owner !== undefined && current.owner !== owner) return;
    set({ menu: null });
  },
}));

export function openContextMenu(menu: OpenMenu): void {
  useContextMenuStore.getState().open(menu);
}

export function closeContextMenu(owner?: string): void {
  useContextMenuStore.getState().close(owner);
}
