// The settings record: its keys, defaults and the normalisation every value passes through,
// whether it comes from disk or from a setter.

import { detectLanguage, isSupportedLanguage, platformLanguages, type Language } from '../../i18n/languages.ts';
import { DEFAULT_EDITOR_THEME, isEditorThemeId, type EditorThemeId } from '../theme/editorThemes.ts';
import { DEFAULT_EDITOR_FONT, DEFAULT_UI_FONT, normalizeEditorFontFamily, normalizeUiFontFamily } from '../theme/fonts.ts';
import { DEFAULT_PALETTE, isPaletteId, type PaletteId, type ThemeMode } from '../theme/palettes.ts';
import { SHORTCUT_ACTIONS, type ShortcutActionId } from '../shortcuts/actions.ts';

export type GridRenderMode = 'canvas' | 'dom';
export type ColumnWidthDensity = 'compact' | 'standard' | 'comfortable';
export type ColumnWidthMode = 'fill' | 'content';
export type ShortcutMap = Record<ShortcutActionId, string>;

export interface SettingsRecord {
  locale: Language;
  defaultDisplayLimit: number;
  themeMode: ThemeMode;
  themePalette: PaletteId;
  editorTheme: EditorThemeId;
  uiFontFamily: string;
  editorFontFamily: string;
  editorFontSize: number;
  uiScale: number;
  gridRenderMode: GridRenderMode;
  columnWidthDensity: ColumnWidthDensity;
  columnWidthMode: ColumnWidthMode;
  /** The databases open when the app last ran open again at start (each connecting when shown). */
  reopenProjectsOnStart: boolean;
  shortcuts: ShortcutMap;
}

export const SETTINGS_KEYS = [
  'locale',
  'defaultDisplayLimit',
  'themeMode',
  'themePalette',
  'editorTheme',
  'uiFontFamily',
  'editorFontFamily',
  'editorFontSize',
  'uiScale',
  'gridRenderMode',
  'columnWidthDensity',
  'columnWidthMode',
  'reopenProjectsOnStart',
  'shortcuts',
] as const satisfies readonly (keyof SettingsRecord)[];

export const EDITOR_FONT_SIZE_MIN = 10;
export const EDITOR_FONT_SIZE_MAX = 24;
export const UI_SCALE_MIN = 0.8;
export const UI_SCALE_MAX = 1.5;

/** The language picked from the platform when this code loaded. */
export const DETECTED_LOCALE: Language = detectLanguage(platformLanguages());

export function defaultShortcuts(): ShortcutMap {
  return Object.fromEntries(SHORTCUT_ACTIONS.map((action) => [action.id, action.defaultShortcut])) as ShortcutMap;
}

export function defaultSettings(locale: Language = DETECTED_LOCALE): SettingsRecord {
  return {
    locale,
    defaultDisplayLimit: 200,
    themeMode: 'light',
    themePalette: DEFAULT_PALETTE,
    editorTheme: DEFAULT_EDITOR_THEME,
    uiFontFamily: DEFAULT_UI_FONT,
    editorFontFamily: DEFAULT_EDITOR_FONT,
    editorFontSize: 13,
    uiScale: 1,
    gridRenderMode: 'canvas',
    columnWidthDensity: 'standard',
    columnWidthMode: 'fill',
    reopenProjectsOnStart: true,
    shortcuts: defaultShortcuts(),
  };
}

export const DEFAULT_SETTINGS: Readonly<SettingsRecord> = Object.freeze(defaultSettings());

// Only a JSON number is a number: numeric text ("300") takes the default like any other non-number.
function toNumber(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

export function normalizeDisplayLimit(value: unknown): number {
  const n = toNumber(value);
  return n === null ? DEFAULT_SETTINGS.defaultDisplayLimit : Math.max(1, Math.floor(n));
}

export function normalizeEditorFontSize(value: unknown): number {
  const n = toNumber(value);
  return n === null ? DEFAULT_SETTINGS.editorFontSize : clamp(Math.floor(n), EDITOR_FONT_SIZE_MIN, EDITOR_FONT_SIZE_MAX);
}

export function normalizeUiScale(value: unknown): number {
  const n = toNumber(value);
  return n === null ? DEFAULT_SETTINGS.uiScale : clamp(n, UI_SCALE_MIN, UI_SCALE_MAX);
}

export function normalizeThemeMode(value: unknown): ThemeMode {
  return value === 'light' || value === 'dark' || value === 'system' ? value : 'light';
}

export function normalizeThemePalette(value: unknown): PaletteId {
  return isPaletteId(value) ? value : DEFAULT_PALETTE;
}

export function normalizeEditorTheme(value: unknown): EditorThemeId {
  return isEditorThemeId(value) ? value : DEFAULT_EDITOR_THEME;
}

export function normalizeLocale(value: unknown, detected: Language = DETECTED_LOCALE): Language {
  return isSupportedLanguage(value) ? value : detected;
}

export function normalizeShortcuts(value: unknown): ShortcutMap {
  const stored = value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
  const result = {} as ShortcutMap;
  for (const action of SHORTCUT_ACTIONS) {
    const text = Object.hasOwn(stored, action.id) ? stored[action.id] : undefined;
    // An empty text is a deliberate "no shortcut"; only a missing or non-text entry takes the default.
    result[action.id] = typeof text === 'string' ? text.trim() : action.defaultShortcut;
  }
  return result;
}

/** Any value in, a complete and valid record out. Missing keys take their defaults. */
export function normalizeSettings(input: unknown, detected: Language = DETECTED_LOCALE): SettingsRecord {
  const raw = input !== null && typeof input === 'object' && !Array.isArray(input) ? (input as Record<string, unknown>) : {};
  return {
    locale: normalizeLocale(raw.locale, detected),
    defaultDisplayLimit: normalizeDisplayLimit(raw.defaultDisplayLimit),
    themeMode: normalizeThemeMode(raw.themeMode),
    themePalette: normalizeThemePalette(raw.themePalette),
    editorTheme: normalizeEditorTheme(raw.editorTheme),
    uiFontFamily: normalizeUiFontFamily(raw.uiFontFamily),
    editorFontFamily: normalizeEditorFontFamily(raw.editorFontFamily),
    editorFontSize: normalizeEditorFontSize(raw.editorFontSize),
    uiScale: normalizeUiScale(raw.uiScale),
    gridRenderMode: raw.gridRenderMode === 'dom' ? 'dom' : 'canvas',
    columnWidthDensity: raw.columnWidthDensity === 'compact' || raw.columnWidthDensity === 'comfortable' ? raw.columnWidthDensity : 'standard',
    columnWidthMode: raw.columnWidthMode === 'content' ? 'content' : 'fill',
    reopenProjectsOnStart: raw.reopenProjectsOnStart !== false,
    shortcuts: normalizeShortcuts(raw.shortcuts),
  };
}

/** Only the persisted keys, in a fixed order, e.g. to strip transient store fields. */
export function pickSettings(source: SettingsRecord): SettingsRecord {
  return Object.fromEntries(SETTINGS_KEYS.map((key) => [key, source[key]])) as unknown as SettingsRecord;
}
