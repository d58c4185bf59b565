// Local storage copies of the settings. The page's start-up script reads the theme keys
// before any UI code runs; the full record is a fast mirror of the backend's copy.

import type { SettingsRecord } from './settingsRecord.ts';

export const SETTINGS_MIRROR_KEY = 'pellory_settings';
export const THEME_MIRROR_KEY = 'pellory-theme';
export const PALETTE_MIRROR_KEY = 'pellory-theme-palette';
export const LOCALE_MIRROR_KEY = 'pellory-locale';

export type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem'>;

export function browserStorage(): KeyValueStorage | undefined {
  try {
    return typeof localStorage === 'undefined' ? undefined : localStorage;
  } catch {
    return undefined;
  }
}

// Storage may be missing, full or refused; the mirrors are a convenience, never a failure.
function put(storage: KeyValueStorage | undefined, key: string, value: string) {
  try {
    storage?.setItem(key, value);
  } catch {
    /* ignored on purpose */
  }
}

export function writeThemeMirrors(storage: KeyValueStorage | undefined, record: SettingsRecord): void {
  put(storage, THEME_MIRROR_KEY, record.themeMode);
  put(storage, PALETTE_MIRROR_KEY, record.themePalette);
}

export function writeAllMirrors(storage: KeyValueStorage | undefined, record: SettingsRecord): void {
  put(storage, SETTINGS_MIRROR_KEY, JSON.stringify(record));
  writeThemeMirrors(storage, record);
  put(storage, LOCALE_MIRROR_KEY, record.locale);
}
