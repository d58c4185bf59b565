// The Copy for AI draft of each workspace: closed, open or minimised to its chip.

import { create } from 'zustand';
import { mentionedTables, removeMention } from './mentions.ts';

export type DialogMode = 'closed' | 'open' | 'minimized';

export interface Draft {
  mode: DialogMode;
  prompt: string;
  selectedTables: string[];
  busy: boolean;
  error: string;
}

const CLOSED: Draft = { mode: 'closed', prompt: '', selectedTables: [], busy: false, error: '' };

interface DraftsState {
  drafts: Record<string, Draft>;
}

export const useDrafts = create<DraftsState>(() => ({ drafts: {} }));

export function draftOf(projectId: string): Draft {
  return useDrafts.getState().drafts[projectId] ?? CLOSED;
}

export function useDraft(projectId: string): Draft {
  return useDrafts((state) => state.drafts[projectId] ?? CLOSED);
}

function patch(projectId: string, values: Partial<Draft>): void {
  useDrafts.setState((state) => ({ drafts: { ...state.drafts, [projectId]: { ...draftOf(projectId), ...values } } }));
}

/** From closed: a fresh draft that mentions the initial tables that exist. From the chip: the draft as it was. */
export function openDraft(projectId: string, initialTables: readonly string[], tables: readonly string[]): void {
  const draft = draftOf(projectId);
  if (draft.mode !== 'closed') {
    patch(projectId, { mode: 'open' });
    return;
  }
  const seeded = initialTables.filter((name) => tables.includes(name));
  patch(projectId, {
    ...CLOSED,
    mode: 'open',
    prompt: seeded.map((name) => `@${name}`).join(' ') + (seeded.length > 0 ? ' ' : ''),
    selectedTables: seeded,
  });
}

export function minimizeDraft(projectId: string): void {
  if (draftOf(projectId).mode === 'open') patch(projectId, { mode: 'minimized' });
}

export function restoreDraft(projectId: string): void {
  if (draftOf(projectId).mode === 'minimized') patch(projectId, { mode: 'open' });
}

export function closeDraft(projectId: string): void {
  useDrafts.setState((state) => {
    const { [projectId]: _dropped, ...rest } = state.drafts;
    return { drafts: rest };
  });
}

/** A new prompt text: the selection follows what it mentions. */
export function editPrompt(projectId: string, prompt: string, tables: readonly string[]): void {
  patch(projectId, { prompt, error: '', selectedTables: mentionedTables(prompt, tables) });
}

export function addSelectedTable(projectId: string, name: string): void {
  const selected = draftOf(projectId).selectedTables;
  if (!selected.includes(name)) patch(projectId, { selectedTables: [...selected, name] });
}

export function removeSelectedTable(projectId: string, name: string): void {
  const draft = draftOf(projectId);
  patch(projectId, {
    selectedTables: draft.selectedTables.filter((table) => table !== name),
    prompt: removeMention(draft.prompt, name),
  });
}

export function setBusy(projectId: string, busy: boolean): void {
  patch(projectId, { busy });
}

export function setError(projectId: string, error: string): void {
  patch(projectId, { error });
}
