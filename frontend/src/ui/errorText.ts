import { i18next } from '../i18n/index.ts';

/**
 * The text to show for a failure: an Error's message or a thrown string. When there is none (an
 * empty message, or something else was thrown) it is `fallback`, by default "Unknown error".
 */
export function errorText(error: unknown, fallback?: string): string {
  const text = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return text || (fallback ?? i18next.t('common.unknownError'));
}
