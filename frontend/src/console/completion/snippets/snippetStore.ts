// The snippet list: DDL built-ins plus the user's own, persisted as one JSON document.

import { create } from 'zustand';
import { StorageService } from '../../../bridge/methods.ts';
import { DDL_SNIPPETS, GENERAL_SNIPPETS, snippetKey, type Snippet } from './builtins.ts';

export const SNIPPETS_KEY = 'mysql_snippets_global.json';

export interface SnippetStorage {
  load(key: string): Promise<string>;
  save(key: string, text: string): Promise<void>;
}

export interface SnippetState {
  snippets: Snippet[];
  loaded: boolean;
  load(): Promise<void>;
  save(snippet: Snippet): Promise<void>;
  remove(id: string): Promise<void>;
}

function normalise(raw: unknown): Snippet | null {
  if (!raw || typeof raw !== 'object') return null;
  const record = raw as Record<string, unknown>;
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  const id = text(record.id);
  if (!id) return null;
  return { id, prefix: text(record.prefix).trim(), description: text(record.description).trim(), body: text(record.body), isBuiltin: false };
}

/** User snippets, one per key, a later one taking the earlier one's place. */
function uniqueUserSnippets(list: readonly Snippet[]): Snippet[] {
  const byKey = new Map<string, Snippet>();
  for (const snippet of list) if (!snippet.isBuiltin) byKey.set(snippetKey(snippet), snippet);
  return [...byKey.values()];
}

export function createSnippetStore(storage: SnippetStorage) {
  return create<SnippetState>((set, get) => {
    const persist = async () => {
      const users = uniqueUserSnippets(get().snippets).map(({ id, prefix, description, body }) => ({
        id,
        prefix: prefix.trim(),
        description: description.trim(),
        body,
      }));
      try {
        await storage.save(SNIPPETS_KEY, JSON.stringify(users));
      } catch (error) {
        console.error('Failed to save global snippets', error);
      }
    };
    return {
      snippets: [...DDL_SNIPPETS],
      loaded: false,
      async load() {
        let text = '[]';
        try {
          text = await storage.load(SNIPPETS_KEY);
        } catch (error) {
          console.error('Failed to load snippets', error);
        }
        let users: Snippet[] = [];
        try {
          const parsed: unknown = JSON.parse(text || '[]');
          if (Array.isArray(parsed)) users = parsed.map(normalise).filter((snippet): snippet is Snippet => !!snippet);
          else console.error('Failed to parse global snippets');
        } catch {
          console.error('Failed to parse global snippets');
        }
        set({ snippets: [...DDL_SNIPPETS, ...uniqueUserSnippets(users)], loaded: true });
      },
      async save(snippet) {
        const entry = { ...snippet, prefix: snippet.prefix.trim(), description: snippet.description.trim(), isBuiltin: false };
        const list = get().snippets;
        const index = list.findIndex((item) => item.id === entry.id);
        set({ snippets: index >= 0 ? list.map((item, i) => (i === index ? entry : item)) : [...list, entry] });
        await persist();
      },
      async remove(id) {
        const list = get().snippets;
        const target = list.find((item) => item.id === id);
        if (!target || target.isBuiltin) return;
        const key = snippetKey(target);
        set({ snippets: list.filter((item) => item.isBuiltin || (item.id !== id && snippetKey(item) !== key)) });
        await persist();
      },
    };
  });
}

export const useSnippetStore = createSnippetStore({
  load: (key) => StorageService.LoadJSON(key),
  save: (key, text) => StorageService.SaveJSON(key, text),
});

/** What completion offers: the general built-ins, then the list; a later prefix replaces an earlier one. */
export function completionSnippets(list: readonly Snippet[]): Snippet[] {
  const byKey = new Map<string, Snippet>();
  for (const snippet of [...GENERAL_SNIPPETS, ...list]) {
    const key = snippetKey(snippet);
    if (byKey.has(key)) byKey.delete(key);
    byKey.set(key, snippet);
  }
  return [...byKey.values()];
}
