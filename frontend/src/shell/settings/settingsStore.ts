// The settings store: the user's UI preferences for the life of the page. The backend's
// JSON blob is the durable copy; local storage mirrors it for the start-up script.

import { create, type StoreApi, type UseBoundStore } from 'zustand';
import { StorageService } from '../../bridge/methods.ts';
import { changeLanguage, type Language } from '../../i18n/index.ts';
import type { EditorThemeId } from '../theme/editorThemes.ts';
import type { PaletteId, ThemeMode } from '../theme/palettes.ts';
import { isShortcutActionId, shortcutAction, type ShortcutActionId } from '../shortcuts/actions.ts';
import { browserStorage, writeAllMirrors, writeThemeMirrors, type KeyValueStorage } from './localMirrors.ts';
import {
  DETECTED_LOCALE,
  defaultSettings,
  normalizeSettings,
  pickSettings,
  type ColumnWidthDensity,
  type ColumnWidthMode,
  type GridRenderMode,
  type SettingsRecord,
} from './settingsRecord.ts';

export { DEFAULT_SETTINGS, normalizeSettings, type SettingsRecord } from './settingsRecord.ts';

export const SETTINGS_BLOB_NAME = 'editor_settings.json';

export type SettingsTabId = string;

export interface SettingsState extends SettingsRecord {
  loaded: boolean;
  settingsModalOpen: boolean;
  settingsModalTab: SettingsTabId;

  ensureLoaded(): Promise<void>;
  openSettingsModal(tab?: SettingsTabId): void;
  closeSettingsModal(): void;
  setLocale(locale: Language): Promise<void>;
  setDefaultDisplayLimit(limit: number): void;
  setThemeMode(mode: ThemeMode): void;
  setTheme(mode: ThemeMode): void;
  setThemePalette(palette: PaletteId): void;
  setEditorTheme(theme: EditorThemeId): void;
  setUiFontFamily(stack: string): void;
  setEditorFontFamily(stack: string): void;
  setEditorFontSize(size: number): void;
  setUiScale(scale: number): void;
  setGridRenderMode(mode: GridRenderMode): void;
  setColumnWidthDensity(density: ColumnWidthDensity): void;
  setColumnWidthMode(mode: ColumnWidthMode): void;
  setReopenProjectsOnStart(reopen: boolean): void;
  setShortcut(actionId: ShortcutActionId, text: string): void;
  resetShortcut(actionId: ShortcutActionId): void;
}

export interface SettingsStoreDeps {
  loadJSON(name: string): Promise<string>;
  saveJSON(name: string, text: string): Promise<void>;
  storage(): KeyValueStorage | undefined;
  changeLanguage(language: Language): Promise<void>;
  detectedLocale: Language;
}

const defaultDeps: SettingsStoreDeps = {
  loadJSON: (name) => StorageService.LoadJSON(name),
  saveJSON: (name, text) => StorageService.SaveJSON(name, text),
  storage: browserStorage,
  changeLanguage,
  detectedLocale: DETECTED_LOCALE,
};

/** The saved object, or null for "nothing saved" ("", "[]", bad JSON, or not a JSON object). */
export function parseSavedSettings(text: unknown): Record<string, unknown> | null {
  if (typeof text !== 'string' || text.trim() === '' || text.trim() === '[]') return null;
  try {
    const value: unknown = JSON.parse(text);
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

export type SettingsStore = UseBoundStore<StoreApi<SettingsState>>;

/**
 * One save on the wire at a time, and only the newest record waits behind it. Concurrent saves
 * could land out of order and leave an older record on disk; since every record is complete,
 * skipping the ones in between loses nothing.
 */
function createSaver(deps: SettingsStoreDeps) {
  let inFlight = false;
  let waiting: SettingsRecord | null = null;
  let latest: SettingsRecord | null = null;

  const send = (record: SettingsRecord) => {
    inFlight = true;
    void Promise.resolve()
      .then(() => deps.saveJSON(SETTINGS_BLOB_NAME, JSON.stringify(record)))
      .then(
        // Re-mirror only while this is still the newest record; an older one would undo a later change.
        () => {
          if (record === latest) writeAllMirrors(deps.storage(), record);
        },
        (error: unknown) => console.error('Failed to persist settings', error),
      )
      .finally(() => {
        inFlight = false;
        const next = waiting;
        waiting = null;
        if (next) send(next);
      });
  };

  return {
    save(record: SettingsRecord) {
      latest = record;
      if (inFlight) waiting = record;
      else send(record);
    },
  };
}

export function createSettingsStore(deps: SettingsStoreDeps = defaultDeps): SettingsStore {
  let pendingLoad: Promise<void> | null = null;
  const saver = createSaver(deps);

  return create<SettingsState>()((set, get) => {
    const normalize = (input: unknown) => normalizeSettings(input, deps.detectedLocale);

    // Overlay the change on the persisted fields, normalise, apply at once and mirror it,
    // then hand the whole record to the saver.
    const update = (change: Partial<Record<keyof SettingsRecord, unknown>>): SettingsRecord => {
      const record = normalize({ ...pickSettings(get()), ...change });
      set(record);
      const storage = deps.storage();
      writeThemeMirrors(storage, record);
      writeAllMirrors(storage, record);
      saver.save(record);
      return record;
    };

    const load = async () => {
      try {
        const saved = parseSavedSettings(await deps.loadJSON(SETTINGS_BLOB_NAME));
        const record = normalize({ ...defaultSettings(deps.detectedLocale), ...(saved ?? {}) });
        set({ ...record, loaded: true });
        writeAllMirrors(deps.storage(), record);
      } catch (error) {
        console.error('Failed to load settings', error);
        set({ loaded: true });
      }
    };

    return {
      ...defaultSettings(deps.detectedLocale),
      loaded: false,
      settingsModalOpen: false,
      settingsModalTab: 'general',

      ensureLoaded() {
        if (get().loaded) return Promise.resolve();
        pendingLoad ??= load().finally(() => {
          pendingLoad = null;
        });
        return pendingLoad;
      },
      openSettingsModal: (tab = 'general') => set({ settingsModalOpen: true, settingsModalTab: tab }),
      closeSettingsModal: () => set({ settingsModalOpen: false }),

      async setLocale(locale) {
        const record = update({ locale });
        try {
          await deps.changeLanguage(record.locale);
        } catch (error) {
          // The choice is stored; the next start tries the catalogue again.
          console.error('Failed to load the catalogue', error);
        }
      },
      setDefaultDisplayLimit: (defaultDisplayLimit) => void update({ defaultDisplayLimit }),
      setThemeMode: (themeMode) => void update({ themeMode }),
      setTheme: (themeMode) => void update({ themeMode }),
      setThemePalette: (themePalette) => void update({ themePalette }),
      setEditorTheme: (editorTheme) => void update({ editorTheme }),
      setUiFontFamily: (uiFontFamily) => void update({ uiFontFamily }),
      setEditorFontFamily: (editorFontFamily) => void update({ editorFontFamily }),
      setEditorFontSize: (editorFontSize) => void update({ editorFontSize }),
      setUiScale: (uiScale) => void update({ uiScale }),
      setGridRenderMode: (gridRenderMode) => void update({ gridRenderMode }),
      setColumnWidthDensity: (columnWidthDensity) => void update({ columnWidthDensity }),
      setColumnWidthMode: (columnWidthMode) => void update({ columnWidthMode }),
      setReopenProjectsOnStart: (reopenProjectsOnStart) => void update({ reopenProjectsOnStart }),
      setShortcut(actionId, text) {
        if (!isShortcutActionId(actionId)) return;
        update({ shortcuts: { ...get().shortcuts, [actionId]: typeof text === 'string' ? text.trim() : '' } });
      },
      resetShortcut(actionId) {
        const action = shortcutAction(actionId);
        if (!action) return;
        const { [actionId]: _removed, ...rest } = get().shortcuts;
        update({ shortcuts: rest });
      },
    };
  });
}

export const useSettingsStore: SettingsStore = createSettingsStore();
