// Default file names offered by the save dialogs of the exports.

/** The UTC time in ISO 8601 form, with ":" and "." made file-name safe. */
export function fileTimeStamp(now: Date): string {
  return now.toISOString().replace(/[:.]/g, '-');
}

export function databaseExportFileName(database: string, now: Date): string {
  return `${database}_${fileTimeStamp(now)}.sql`;
}

const UNSAFE = /[\p{Cc}<>:"/\\|?*]/gu;
const RESERVED = /^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\.|$)/i;
const MAX_BASE_LENGTH = 40;

/** A name that every file system accepts, made from a table or result tab name. */
export function safeFileBaseName(name: string): string {
  const cleaned = name.replace(UNSAFE, '_').trim().replace(/^[.\s]+|[.\s]+$/g, '');
  let base = Array.from(cleaned).slice(0, MAX_BASE_LENGTH).join('');
  if (base === '') base = 'export';
  return RESERVED.test(base) ? `_${base}` : base;
}

export function resultExportFileName(name: string, selectedOnly: boolean, format: 'csv' | 'json', now: Date): string {
  return `${safeFileBaseName(name)}${selectedOnly ? '_selected' : ''}_${fileTimeStamp(now)}.${format}`;
}

/** "prefix", the time in milliseconds, "-", and random base-36 characters. */
export function makeExportId(prefix: string, randomLength: number, now = Date.now()): string {
  let random = '';
  while (random.length < randomLength) random += Math.random().toString(36).slice(2);
  return `${prefix}${now}-${random.slice(0, randomLength)}`;
}
