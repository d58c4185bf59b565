import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Language } from '../../i18n/languages.ts';
import { JETBRAINS_MONO_STACK } from '../theme/fonts.ts';
import { defaultSettings } from './settingsRecord.ts';
import { createSettingsStore, parseSavedSettings, SETTINGS_BLOB_NAME, type SettingsStoreDeps } from './settingsStore.ts';

class MemoryStorage {
  readonly items = new Map<string, string>();
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.items.set(key, value);
  }
}

/** The backend's key/value table as the store sees it: "[]" for a name never saved. */
class FakeBlobStore {
  readonly blobs = new Map<string, string>();
  loads = 0;
  saves: string[] = [];
  failLoad: Error | null = null;
  failSave: Error | null = null;

  async load(name: string) {
    this.loads += 1;
    if (this.failLoad) throw this.failLoad;
    return this.blobs.get(name) ?? '[]';
  }
  async save(name: string, text: string) {
    if (this.failSave) throw this.failSave;
    this.saves.push(text);
    this.blobs.set(name, text);
  }
}

function setup(options: { blobs?: FakeBlobStore; detected?: Language } = {}) {
  const blobs = options.blobs ?? new FakeBlobStore();
  const storage = new MemoryStorage();
  const languages: Language[] = [];
  const deps: SettingsStoreDeps = {
    loadJSON: (name) => blobs.load(name),
    saveJSON: (name, text) => blobs.save(name, text),
    storage: () => storage,
    changeLanguage: async (language) => {
      languages.push(language);
    },
    detectedLocale: options.detected ?? 'en',
  };
  return { store: createSettingsStore(deps), blobs, storage, languages };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => vi.restoreAllMocks());

describe('parseSavedSettings', () => {
  it.each([['', null], ['[]', null], ['  []  ', null], ['null', null], ['"dark"', null], ['[1,2]', null], ['{broken', null], ['42', null]])(
    '%j means nothing saved',
    (text, expected) => {
      expect(parseSavedSettings(text)).toBe(expected);
    },
  );

  it('returns a saved object', () => {
    expect(parseSavedSettings('{"themeMode":"dark"}')).toStrictEqual({ themeMode: 'dark' });
  });
});

describe('ensureLoaded', () => {
  it('on first start gives the defaults with the detected locale and writes the mirrors', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { store, storage } = setup({ detected: 'zh-CN' });
    expect(store.getState().loaded).toBe(false);
    await store.getState().ensureLoaded();
    const state = store.getState();
    expect(state.loaded).toBe(true);
    expect(state.locale).toBe('zh-CN');
    expect(state.themeMode).toBe('light');
    expect(state.themePalette).toBe('jetbrains');
    expect(JSON.parse(storage.getItem('pellory_settings') ?? '')).toStrictEqual(defaultSettings('zh-CN'));
    expect(storage.getItem('pellory-theme')).toBe('light');
    expect(storage.getItem('pellory-theme-palette')).toBe('jetbrains');
    expect(storage.getItem('pellory-locale')).toBe('zh-CN');
    expect(errors).not.toHaveBeenCalled();
  });

  it.each(['', '{not json', 'null', '"text"', '[{"themeMode":"dark"}]'])('treats the blob %j as nothing saved, silently', async (text) => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const blobs = new FakeBlobStore();
    blobs.blobs.set(SETTINGS_BLOB_NAME, text);
    const { store } = setup({ blobs });
    await store.getState().ensureLoaded();
    expect(store.getState().themeMode).toBe('light');
    expect(store.getState().loaded).toBe(true);
    expect(errors).not.toHaveBeenCalled();
  });

  it('merges the saved record over the defaults and normalises it', async () => {
    const blobs = new FakeBlobStore();
    blobs.blobs.set(
      SETTINGS_BLOB_NAME,
      JSON.stringify({ themeMode: 'dark', themePalette: 'sunset', editorFontSize: 30, uiScale: 0.5, locale: 'de', shortcuts: { closeTab: '' } }),
    );
    const { store, storage } = setup({ blobs });
    await store.getState().ensureLoaded();
    const state = store.getState();
    expect([state.themeMode, state.themePalette, state.editorFontSize, state.uiScale, state.locale]).toStrictEqual(['dark', 'jetbrains', 24, 0.8, 'en']);
    expect(state.shortcuts.closeTab).toBe('');
    expect(state.shortcuts.newConsole).toBe('Mod+T');
    expect(state.uiFontFamily).toBe(JETBRAINS_MONO_STACK);
    expect(storage.getItem('pellory-theme-palette')).toBe('jetbrains');
  });

  it('shares one load between concurrent callers and returns at once afterwards', async () => {
    const { store, blobs } = setup();
    const first = store.getState().ensureLoaded();
    const second = store.getState().ensureLoaded();
    expect(second).toBe(first);
    await Promise.all([first, second]);
    await store.getState().ensureLoaded();
    expect(blobs.loads).toBe(1);
  });

  it('logs a failed load and starts with the defaults', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const blobs = new FakeBlobStore();
    blobs.failLoad = new Error('store closed');
    const { store } = setup({ blobs });
    await store.getState().ensureLoaded();
    expect(store.getState().loaded).toBe(true);
    expect(store.getState().themePalette).toBe('jetbrains');
    expect(errors).toHaveBeenCalledWith('Failed to load settings', blobs.failLoad);
  });
});

describe('setters', () => {
  it('apply at once, write the mirrors before saving and save the whole record without transient fields', async () => {
    const { store, blobs, storage } = setup();
    await store.getState().ensureLoaded();
    store.getState().setThemeMode('dark');
    expect(store.getState().themeMode).toBe('dark');
    expect(storage.getItem('pellory-theme')).toBe('dark');
    expect(JSON.parse(storage.getItem('pellory_settings') ?? '').themeMode).toBe('dark');
    expect(blobs.saves).toHaveLength(0);
    await settle();
    const saved = JSON.parse(blobs.saves.at(-1) ?? '{}') as Record<string, unknown>;
    expect(saved).toStrictEqual({ ...defaultSettings('en'), themeMode: 'dark' });
    expect(saved).not.toHaveProperty('loaded');
    expect(saved).not.toHaveProperty('settingsModalOpen');
  });

  it.each<[string, (s: ReturnType<typeof setup>['store']) => void, string, unknown]>([
    ['setTheme', (s) => s.getState().setTheme('system'), 'themeMode', 'system'],
    ['setThemeMode (unknown)', (s) => s.getState().setThemeMode('sepia' as never), 'themeMode', 'light'],
    ['setThemePalette', (s) => s.getState().setThemePalette('zinc'), 'themePalette', 'zinc'],
    ['setDefaultDisplayLimit', (s) => s.getState().setDefaultDisplayLimit(0), 'defaultDisplayLimit', 1],
    ['setEditorFontSize', (s) => s.getState().setEditorFontSize(9.7), 'editorFontSize', 10],
    ['setUiScale', (s) => s.getState().setUiScale(2), 'uiScale', 1.5],
    ['setEditorTheme', (s) => s.getState().setEditorTheme('vscode-dark'), 'editorTheme', 'vscode-dark'],
    ['setEditorFontFamily', (s) => s.getState().setEditorFontFamily('Menlo'), 'editorFontFamily', "'SF Mono', Menlo, monospace"],
    ['setGridRenderMode', (s) => s.getState().setGridRenderMode('dom'), 'gridRenderMode', 'dom'],
    ['setColumnWidthDensity', (s) => s.getState().setColumnWidthDensity('compact'), 'columnWidthDensity', 'compact'],
    ['setColumnWidthMode', (s) => s.getState().setColumnWidthMode('content'), 'columnWidthMode', 'content'],
  ])('%s normalises and persists', async (_name, act, key, expected) => {
    const { store, blobs } = setup();
    await store.getState().ensureLoaded();
    act(store);
    expect(store.getState()[key as 'themeMode']).toStrictEqual(expected);
    await settle();
    expect((JSON.parse(blobs.saves.at(-1) ?? '{}') as Record<string, unknown>)[key]).toStrictEqual(expected);
  });

  it('send one save at a time and only the newest waiting record, so an older one never ends on disk', async () => {
    const { store, blobs, storage } = setup();
    await store.getState().ensureLoaded();
    const releases: (() => void)[] = [];
    const realSave = blobs.save.bind(blobs);
    blobs.save = (name, text) => new Promise<void>((resolve) => releases.push(() => void realSave(name, text).then(resolve)));

    store.getState().setThemeMode('dark');
    store.getState().setThemePalette('vscode');
    store.getState().setThemePalette('zinc');
    await settle();
    expect(releases).toHaveLength(1);

    releases[0]?.();
    await settle();
    // The first save (still jetbrains) finished; the mirrors keep the newer choice.
    expect(storage.getItem('pellory-theme-palette')).toBe('zinc');
    expect(JSON.parse(storage.getItem('pellory_settings') ?? '{}').themePalette).toBe('zinc');
    expect(releases).toHaveLength(2);

    releases[1]?.();
    await settle();
    expect(blobs.saves.map((text) => JSON.parse(text).themePalette)).toStrictEqual(['jetbrains', 'zinc']);
    expect(JSON.parse(blobs.blobs.get(SETTINGS_BLOB_NAME) ?? '{}')).toMatchObject({ themeMode: 'dark', themePalette: 'zinc' });
  });

  it('keep the new value and log when saving fails', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { store, blobs, storage } = setup();
    await store.getState().ensureLoaded();
    blobs.failSave = new Error('disk full');
    store.getState().setThemePalette('vscode');
    await settle();
    expect(errors).toHaveBeenCalledWith('Failed to persist settings', blobs.failSave);
    expect(store.getState().themePalette).toBe('vscode');
    expect(storage.getItem('pellory-theme-palette')).toBe('vscode');
  });

  it('an unassigned shortcut stays empty after a restart; reset brings the default back', async () => {
    const first = setup();
    await first.store.getState().ensureLoaded();
    first.store.getState().setShortcut('executeSql', '   ');
    first.store.getState().setShortcut('formatSql', ' Mod+Shift+F ');
    await settle();

    const restarted = setup({ blobs: first.blobs });
    await restarted.store.getState().ensureLoaded();
    expect(restarted.store.getState().shortcuts.executeSql).toBe('');
    expect(restarted.store.getState().shortcuts.formatSql).toBe('Mod+Shift+F');

    restarted.store.getState().resetShortcut('executeSql');
    expect(restarted.store.getState().shortcuts.executeSql).toBe('Mod+Enter');
  });

  it('setLocale stores the choice, then switches the catalogue', async () => {
    const { store, blobs, languages, storage } = setup();
    await store.getState().ensureLoaded();
    await store.getState().setLocale('zh-CN');
    expect(store.getState().locale).toBe('zh-CN');
    expect(storage.getItem('pellory-locale')).toBe('zh-CN');
    expect(languages).toStrictEqual(['zh-CN']);
    await settle();
    expect(JSON.parse(blobs.saves.at(-1) ?? '{}').locale).toBe('zh-CN');
  });

  it('the settings dialog opens on General unless told otherwise', () => {
    const { store } = setup();
    store.getState().openSettingsModal();
    expect([store.getState().settingsModalOpen, store.getState().settingsModalTab]).toStrictEqual([true, 'general']);
    store.getState().openSettingsModal('shortcuts');
    expect(store.getState().settingsModalTab).toBe('shortcuts');
    store.getState().closeSettingsModal();
    expect(store.getState().settingsModalOpen).toBe(false);
  });
});
