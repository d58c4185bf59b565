// The pending "Save script" question; the dialog host answers with a name or null.

import { create } from 'zustand';

interface NamePromptState {
  request: { id: number; initialName: string; settle(name: string | null): void } | null;
  ask(initialName: string): Promise<string | null>;
  answer(name: string | null): void;
}

let nextId = 1;

export const useNamePromptStore = create<NamePromptState>((set, get) => ({
  request: null,
  ask: (initialName) =>
    new Promise((resolve) => {
      // A question still open is answered "cancelled" before the next one shows.
      get().request?.settle(null);
      set({ request: { id: nextId++, initialName, settle: resolve } });
    }),
  answer: (name) => {
    const request = get().request;
    if (!request) return;
    set({ request: null });
    request.settle(name);
  },
}));
