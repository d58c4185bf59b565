// Open state of the search palettes (one per workspace, one without a project) and of the
// column jump (per workspace). Kept small: the keyboard and the toolbar read it before the
// palette views have loaded.

import { create } from 'zustand';
import type { SearchResult } from './searchResults.ts';

/** Key of the palette shown while no project is open. */
export const NO_PROJECT = '';

export interface SearchPaletteState {
  open: boolean;
  query: string;
  results: SearchResult[];
  searching: boolean;
  selectedIndex: number;
  openingKey: string | null;
  openingLabel: string;
}

export interface ColumnJumpState {
  open: boolean;
  query: string;
  selectedIndex: number;
}

const CLOSED_SEARCH: SearchPaletteState = {
  open: false,
  query: '',
  results: [],
  searching: false,
  selectedIndex: 0,
  openingKey: null,
  openingLabel: '',
};
const CLOSED_JUMP: ColumnJumpState = { open: false, query: '', selectedIndex: 0 };

interface PaletteStore {
  search: Record<string, SearchPaletteState>;
  jump: Record<string, ColumnJumpState>;
}

export const usePaletteStore = create<PaletteStore>(() => ({ search: {}, jump: {} }));

export function searchStateOf(key: string): SearchPaletteState {
  return usePaletteStore.getState().search[key] ?? CLOSED_SEARCH;
}

export function jumpStateOf(key: string): ColumnJumpState {
  return usePaletteStore.getState().jump[key] ?? CLOSED_JUMP;
}

export function patchSearch(key: string, patch: Partial<SearchPaletteState>): void {
  usePaletteStore.setState((state) => ({ search: { ...state.search, [key]: { ...(state.search[key] ?? CLOSED_SEARCH), ...patch } } }));
}

export function patchJump(key: string, patch: Partial<ColumnJumpState>): void {
  usePaletteStore.setState((state) => ({ jump: { ...state.jump, [key]: { ...(state.jump[key] ?? CLOSED_JUMP), ...patch } } }));
}

export function openSearchPalette(key: string): void {
  patchSearch(key, { ...CLOSED_SEARCH, open: true });
}

export function closeSearchPalette(key: string): void {
  patchSearch(key, CLOSED_SEARCH);
}

export function openColumnJumpPalette(key: string): void {
  patchJump(key, { ...CLOSED_JUMP, open: true });
}

export function closeColumnJumpPalette(key: string): void {
  patchJump(key, CLOSED_JUMP);
}

export function useSearchPalette(key: string): SearchPaletteState {
  return usePaletteStore((state) => state.search[key] ?? CLOSED_SEARCH);
}

export function useColumnJump(key: string): ColumnJumpState {
  return usePaletteStore((state) => state.jump[key] ?? CLOSED_JUMP);
}
