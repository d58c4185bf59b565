import { i18next } from '../i18n/index.ts';
import type { Translate } from './progressText.ts';

/** Catalogue lookup outside components; counts arrive already formatted. */
export const tr: Translate = (key, options) => i18next.t(key as never, options as never) as unknown as string;

export function formatCount(value: number): string {
  return value.toLocaleString(i18next.language);
}

export function currentLocale(): string {
  return i18next.language;
}
