// Catalogue sources and merging. English ships with the code; every other language is a
// separate resource fetched the first time it is needed and kept for the rest of the run.

import en from './en.json';
import type { Language } from './languages.ts';

export type CatalogueTree = { [key: string]: string | CatalogueTree };

export const englishCatalogue: CatalogueTree = en;

/** Keys that stay English in every language (units and short labels). */
export const ENGLISH_ONLY_KEYS: ReadonlySet<string> = new Set([
  'common.rows',
  'common.columns',
  'common.table',
  'common.rowsUnit',
  'common.ms',
]);

export type CatalogueSource = () => Promise<CatalogueTree>;

export const CATALOGUE_SOURCES: Partial<Record<Language, CatalogueSource>> = {
  'zh-CN': () => import('./zh-CN.json').then((module) => module.default as CatalogueTree),
};

const isTree = (value: unknown): value is CatalogueTree => value !== null && typeof value === 'object' && !Array.isArray(value);

/** Groups merge key by key; a text of `over` replaces the one of `base`; `base` is not changed. */
export function deepMerge(base: CatalogueTree, over: CatalogueTree): CatalogueTree {
  const result: CatalogueTree = { ...base };
  for (const [key, value] of Object.entries(over)) {
    const current = result[key];
    result[key] = isTree(current) && isTree(value) ? deepMerge(current, value) : value;
  }
  return result;
}

export interface CatalogueLoader {
  /** Fetches and installs the language's catalogue unless it is in already or has no source. */
  load(language: Language): Promise<void>;
  isLoaded(language: Language): boolean;
}

/**
 * Remembers which languages are in; concurrent requests for the same language share one fetch,
 * and a failed fetch is forgotten so a later request tries again.
 */
export function createCatalogueLoader(
  sources: Partial<Record<Language, CatalogueSource>>,
  base: CatalogueTree,
  install: (language: Language, catalogue: CatalogueTree) => void,
): CatalogueLoader {
  const loaded = new Set<Language>(['en']);
  const pending = new Map<Language, Promise<void>>();
  return {
    isLoaded: (language) => loaded.has(language),
    load(language) {
      if (loaded.has(language)) return Promise.resolve();
      const source = sources[language];
      if (!source) return Promise.resolve();
      let request = pending.get(language);
      if (!request) {
        request = source()
          .then((catalogue) => {
            install(language, deepMerge(base, catalogue));
            loaded.add(language);
          })
          .finally(() => pending.delete(language));
        pending.set(language, request);
      }
      return request;
    },
  };
}
