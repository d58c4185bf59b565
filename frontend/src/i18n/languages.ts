// The supported languages and how the first one is picked from the platform.

export const SUPPORTED_LANGUAGES = ['en', 'zh-CN'] as const;
export type Language = (typeof SUPPORTED_LANGUAGES)[number];

export const DEFAULT_LANGUAGE: Language = 'en';

/** In the order the settings list them; labels are each language's own name. */
export const LANGUAGES: readonly { code: Language; flag: string; label: string }[] = [
  { code: 'en', flag: '🇺🇸', label: 'English' },
  { code: 'zh-CN', flag: '🇨🇳', label: '简体中文' },
];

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
  return DEFAULT_LANGUAGE;
}

/** Preferred languages in order, then the current one; empty when they cannot be read. */
export function platformLanguages(): string[] {
  try {
    return [...(navigator.languages ?? []), navigator.language].filter((item): item is string => typeof item === 'string' && !!item);
  } catch {
    return [];
  }
}
