// Keeps the document, the host window and the stored window appearance in step with the
// settings and, in "system" mode, with the operating system's preference.

import { StorageService } from '../../bridge/methods.ts';
import type { EnvInfo } from '../../bridge/client.ts';
import { hostServices } from '../../ui/hostServices.ts';
import type { SettingsState, SettingsStore } from '../settings/settingsStore.ts';
import {
  applyAppearanceToDocument,
  applyFontsAndScale,
  documentAppearance,
  platformFromUserAgent,
  resolveAppearance,
  setPlatformClass,
  systemPrefersDark,
  watchSystemPreference,
  windowBackgroundColour,
} from './appearance.ts';
import type { Appearance, PaletteId } from './palettes.ts';
import { WINDOW_SHOWN_MARK } from '../startupMarks.ts';

export const WINDOW_APPEARANCE_KEY = 'window-appearance.json';

export interface ThemeHost {
  env(): Promise<EnvInfo | null>;
  setBackgroundColour(r: number, g: number, b: number, a: number): Promise<void>;
  showWindow(): Promise<void>;
  focusWindow(): Promise<void>;
  saveAppearance(appearance: Appearance): Promise<void>;
}

export const defaultThemeHost: ThemeHost = {
  env: () => hostServices.env(),
  setBackgroundColour: (r, g, b, a) => hostServices.setBackgroundColour(r, g, b, a),
  showWindow: () => hostServices.showWindow(),
  focusWindow: () => hostServices.focusWindow(),
  // The host reads this JSON string at its next start to paint the window before the page loads.
  saveAppearance: (appearance) => StorageService.SaveData(WINDOW_APPEARANCE_KEY, appearance),
};

/** Window operations exist only inside the native host; a browser tab has none. */
export async function runsInHost(host: ThemeHost): Promise<boolean> {
  try {
    return (await host.env())?.mode === 'native';
  } catch {
    return false;
  }
}

export async function syncWindowBackground(
  host: ThemeHost,
  doc: Document,
  palette: PaletteId | null,
  appearance: Appearance,
): Promise<void> {
  try {
    if (!(await runsInHost(host))) return;
    const [r, g, b, a] = windowBackgroundColour(doc, palette, appearance);
    await host.setBackgroundColour(r, g, b, a);
  } catch {
    /* the window keeps its previous colour */
  }
}

/** Start-up step: tell the host the colour the start-up script painted, before anything loads. */
export function syncBootWindowBackground(host: ThemeHost = defaultThemeHost, doc: Document = document): Promise<void> {
  const { appearance, palette } = documentAppearance(doc);
  return syncWindowBackground(host, doc, palette, appearance);
}

/** Start-up step: a first platform class from the browser's own description. */
export function markPlatformFromBrowser(doc: Document = document): void {
  try {
    const os = platformFromUserAgent(navigator.userAgent ?? '', navigator.platform ?? '');
    if (os && doc.body) setPlatformClass(doc.body, os);
  } catch {
    /* no navigator: leave the body unmarked */
  }
}

/** Refines the platform class from the host's answer (done once, when the main view mounts). */
export async function markPlatformFromHost(host: ThemeHost = defaultThemeHost, doc: Document = document): Promise<void> {
  let os = 'other';
  try {
    const info = await host.env();
    // In a browser tab served by our backend the answer is still this machine's system.
    if (info) os = info.os;
  } catch {
    /* keep "other" */
  }
  if (doc.body) setPlatformClass(doc.body, os);
}

type ThemeFields = Pick<SettingsState, 'themeMode' | 'themePalette'>;

/** Applies the current theme; returns the appearance it resolved to. */
export function applyTheme(
  settings: ThemeFields,
  host: ThemeHost = defaultThemeHost,
  doc: Document = document,
  prefersDark: boolean = systemPrefersDark(),
): Appearance {
  const appearance = resolveAppearance(settings.themeMode, prefersDark);
  applyAppearanceToDocument(doc, appearance, settings.themePalette);
  void syncWindowBackground(host, doc, settings.themePalette, appearance);
  void host.saveAppearance(appearance).catch(() => {
    /* the next start falls back to the light window colour */
  });
  return appearance;
}

export function applyFonts(settings: SettingsState, doc: Document = document): void {
  applyFontsAndScale(doc, settings);
}

/**
 * Re-applies the theme when mode or palette change, or the system preference changes while
 * the mode is "system"; re-applies fonts and scale when they change. Returns the unsubscribe.
 */
export function startThemeSync(store: SettingsStore, host: ThemeHost = defaultThemeHost, doc: Document = document): () => void {
  const unsubscribeStore = store.subscribe((state, previous) => {
    if (state.themeMode !== previous.themeMode || state.themePalette !== previous.themePalette) applyTheme(state, host, doc);
    if (
      state.uiScale !== previous.uiScale ||
      state.uiFontFamily !== previous.uiFontFamily ||
      state.editorFontSize !== previous.editorFontSize ||
      state.editorFontFamily !== previous.editorFontFamily
    ) {
      applyFonts(state, doc);
    }
  });
  const unsubscribeSystem = watchSystemPreference((prefersDark) => {
    const state = store.getState();
    if (state.themeMode === 'system') applyTheme(state, host, doc, prefersDark);
  });
  return () => {
    unsubscribeStore();
    unsubscribeSystem();
  };
}

/**
 * The host creates the window hidden. The first call, inside the host, paints the window's
 * colour, then shows and focuses it; every later call does nothing.
 */
export function createWindowShower(host: ThemeHost = defaultThemeHost, doc?: Document) {
  let shown = false;
  return async (settings: ThemeFields, prefersDark: boolean = systemPrefersDark()): Promise<void> => {
    if (shown) return;
    shown = true;
    try {
      const inHost = await runsInHost(host);
      if (inHost) {
        const appearance = resolveAppearance(settings.themeMode, prefersDark);
        await syncWindowBackground(host, doc ?? document, settings.themePalette, appearance);
        await host.showWindow();
      }
      performance.mark(WINDOW_SHOWN_MARK);
      if (inHost) await host.focusWindow();
    } catch {
      /* nothing more can be done about a window that refuses */
    }
  };
}

/** Once per process. */
export const showWindowOnce = createWindowShower();
