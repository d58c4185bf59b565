// In the browser there is no native file dialog that yields a path on the backend's
// machine, so the page asks for the path itself. Requests queue first in, first out.

import { create } from 'zustand';

export type PathPromptKind = 'open' | 'save';

export interface PathPromptRequest {
  id: number;
  kind: PathPromptKind;
  title?: string;
  initialPath: string;
  /** Called once with the chosen path, or "" when cancelled. */
  settle(path: string): void;
}

interface PathPromptState {
  queue: PathPromptRequest[];
  request(kind: PathPromptKind, initialPath: string, title?: string): Promise<string>;
  answer(id: number, path: string): void;
}

let nextId = 1;

export const usePathPromptStore = create<PathPromptState>((set, get) => ({
  queue: [],
  request: (kind, initialPath, title) =>
    new Promise<string>((resolve) => {
      const id = nextId++;
      const request: PathPromptRequest = { id, kind, initialPath, settle: resolve };
      if (title !== undefined) request.title = title;
      set({ queue: [...get().queue, request] });
    }),
  answer: (id, path) => {
    const request = get().queue.find((item) => item.id === id);
    if (!request) return;
    set({ queue: get().queue.filter((item) => item.id !== id) });
    request.settle(path);
  },
}));

/** Joins a folder and a file name with the folder's own separator. */
export function joinPath(folder: string, name: string, windows: boolean): string {
  if (!folder) return name;
  const separator = windows ? '\\' : '/';
  const endsWithSeparator = folder.endsWith('/') || (windows && folder.endsWith('\\'));
  return endsWithSeparator ? folder + name : folder + separator + name;
}
