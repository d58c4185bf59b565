// Texts of the update banner: byte counts, release notes for the active language.

import type { UpdateInfo } from '../bridge/records.ts';

const UNITS = ['B', 'KB', 'MB', 'GB'] as const;

/** One decimal in the largest unit that fits (1024 steps); nothing or less is "0 B". */
export function formatBytes(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return '0 B';
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value.toFixed(1)} ${UNITS[unit]}`;
}

/** The notes in the active language, else the plain changelog (also when there is no map). */
export function releaseNotes(
  info: Pick<UpdateInfo, 'changelog'> & Partial<Pick<UpdateInfo, 'changelogs'>>,
  language: string,
): string {
  const notes = info.changelogs ?? {};
  const lower = language.toLowerCase();
  const pick = (...keys: string[]) => keys.map((key) => notes[key]).find((text) => typeof text === 'string' && text !== '');
  const own = notes[language];
  if (own) return own;
  if (lower.startsWith('zh')) return pick('zh-CN') ?? info.changelog;
  if (lower.startsWith('en')) return pick('en', 'en-US') ?? info.changelog;
  return info.changelog;
}

/** "2026-12-01" of "2026-12-01T10:00:00Z". */
export function releaseDate(publishedAt: string): string {
  return publishedAt.split('T')[0] ?? '';
}

/** Width of the progress bar in percent: visible from the start, never past the end. */
export function progressWidth(percent: number): number {
  return Math.min(100, Math.max(3, Number.isFinite(percent) ? percent : 0));
}
