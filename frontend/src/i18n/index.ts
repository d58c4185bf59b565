// The catalogue machinery: i18next with English in memory from the start, other languages
// loaded on first use. Lookups of missing keys fall back to English, then to the key itself.

import i18next from 'i18next';
import { initReactI18next } from 'react-i18next';
import { CATALOGUE_SOURCES, createCatalogueLoader, englishCatalogue } from './catalogues.ts';
import { DEFAULT_LANGUAGE, detectLanguage, isSupportedLanguage, platformLanguages, type Language } from './languages.ts';

export { deepMerge, ENGLISH_ONLY_KEYS, englishCatalogue, type CatalogueTree } from './catalogues.ts';
export {
  DEFAULT_LANGUAGE,
  detectLanguage,
  isSupportedLanguage,
  LANGUAGES,
  platformLanguages,
  SUPPORTED_LANGUAGES,
  type Language,
} from './languages.ts';

const catalogues = createCatalogueLoader(CATALOGUE_SOURCES, englishCatalogue, (language, catalogue) => {
  i18next.addResourceBundle(language, 'translation', catalogue, true, true);
});

function reflectLanguageOnPage(language: string) {
  if (typeof document !== 'undefined') document.documentElement.lang = language;
}

/** Sets i18next up once; the requested language shows English until its catalogue is loaded. */
export async function initI18n(language: Language = detectLanguage(platformLanguages())): Promise<void> {
  if (i18next.isInitialized) return;
  i18next.on('languageChanged', reflectLanguageOnPage);
  await i18next.use(initReactI18next).init({
    resources: { en: { translation: englishCatalogue } },
    lng: language,
    fallbackLng: DEFAULT_LANGUAGE,
    keySeparator: false,
    nsSeparator: false,
    // Texts are always shown as plain text, never as markup.
    interpolation: { escapeValue: false },
    returnNull: false,
  });
}

/**
 * Loads the language's catalogue if needed, then makes it active. A failed load rejects and
 * leaves the previous language active.
 */
export async function changeLanguage(language: Language): Promise<void> {
  await catalogues.load(language);
  if (i18next.language !== language) await i18next.changeLanguage(language);
}

/** Makes the saved language active before the main view mounts; failures keep the current one. */
export async function loadSavedLocale(locale: Language): Promise<void> {
  try {
    await changeLanguage(locale);
  } catch (error) {
    console.error('Failed to load the catalogue', error);
  }
}

export function isCatalogueLoaded(language: Language): boolean {
  return catalogues.isLoaded(language);
}

export function activeLanguage(): Language {
  if (isSupportedLanguage(i18next.language)) return i18next.language;
  if (isSupportedLanguage(i18next.resolvedLanguage)) return i18next.resolvedLanguage;
  return DEFAULT_LANGUAGE;
}

export { i18next };
