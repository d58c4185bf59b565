// Catalogues are flat maps from dotted keys to texts. English ships with the code;
// other languages are fetched the first time they are made active.

import i18next from 'i18next';
import { initReactI18next } from 'react-i18next';
import en from './en.json';

export type Catalogue = Record<string, string>;

export const SUPPORTED_LANGUAGES = ['en', 'zh-CN'] as const;
export type Language = (typeof SUPPORTED_LANGUAGES)[number];

export const englishCatalogue: Catalogue = en;

/** Keys that stay English in every language (units and short labels). */
export const ENGLISH_ONLY_KEYS: ReadonlySet<string> = new Set([
  'common.rows',
  'common.columns',
  'common.table',
  'common.rowsUnit',
  'common.ms',
]);

const catalogueLoaders: Record<Exclude<Language, 'en'>, () => Promise<Catalogue>> = {
  'zh-CN': () => import('./zh-CN.json').then((module) => module.default as Catalogue),
};

const loaded = new Set<Language>(['en']);

export function isSupportedLanguage(code: unknown): code is Language {
  return typeof code === 'string' && (SUPPORTED_LANGUAGES as readonly string[]).includes(code);
}

function mapCandidate(candidate: string): Language | null {
  if (isSupportedLanguage(candidate)) return candidate;
  const normalised = candidate.replace('_', '-').toLowerCase();
  if (normalised === 'zh' || normalised.startsWith('zh-')) return 'zh-CN';
  if (normalised === 'en' || normalised.startsWith('en-')) return 'en';
  return null;
}

/** The first candidate that maps to a supported language wins; otherwise English. */
export function detectLanguage(candidates: readonly string[]): Language {
  for (const candidate of candidates) {
    const language = mapCandidate(candidate);
    if (language) return language;
  }
  return 'en';
}

export function platformLanguages(): string[] {
  try {
    return [...(navigator.languages ?? []), navigator.language].filter((item): item is string => !!item);
  } catch {
    return [];
  }
}

export async function initI18n(language: Language = detectLanguage(platformLanguages())): Promise<void> {
  if (i18next.isInitialized) return;
  await i18next.use(initReactI18next).init({
    resources: { en: { translation: en } },
    lng: language,
    fallbackLng: 'en',
    keySeparator: false,
    nsSeparator: false,
    // React escapes on render; texts are always plain text.
    interpolation: { escapeValue: false },
    returnNull: false,
  });
}

/** Loads the language's catalogue once, then makes it active. */
export async function changeLanguage(language: Language): Promise<void> {
  if (!loaded.has(language) && language !== 'en') {
    const catalogue = await catalogueLoaders[language]();
    i18next.addResourceBundle(language, 'translation', { ...en, ...catalogue }, true, true);
    loaded.add(language);
  }
  if (i18next.language !== language) await i18next.changeLanguage(language);
}

export function activeLanguage(): Language {
  if (isSupportedLanguage(i18next.language)) return i18next.language;
  if (isSupportedLanguage(i18next.resolvedLanguage)) return i18next.resolvedLanguage;
  return 'en';
}

export { i18next };
