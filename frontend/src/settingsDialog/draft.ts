// The dialog's draft of the General, Editor and Data grid fields, and how it becomes settings.
// Numbers are kept as typed text until "Apply and close", which normalises them.

import type { Language } from '../i18n/languages.ts';
import { SETTINGS_KEYS, type ColumnWidthDensity, type ColumnWidthMode, type GridRenderMode, type SettingsRecord } from '../shell/settings/settingsRecord.ts';
import type { SettingsState } from '../shell/settings/settingsStore.ts';
import type { EditorThemeId } from '../shell/theme/editorThemes.ts';
import type { PaletteId, ThemeMode } from '../shell/theme/palettes.ts';

export interface SettingsDraft {
  locale: Language;
  pageSize: string;
  themeMode: ThemeMode;
  themePalette: PaletteId;
  editorTheme: EditorThemeId;
  uiFontFamily: string;
  editorFontFamily: string;
  editorFontSize: string;
  uiScale: string;
  gridRenderMode: GridRenderMode;
  columnWidthDensity: ColumnWidthDensity;
  columnWidthMode: ColumnWidthMode;
  reopenProjectsOnStart: boolean;
}

export const PAGE_SIZE_MIN = 1;
export const PAGE_SIZE_MAX = 10000;
export const FONT_SIZE_MIN = 10;
export const FONT_SIZE_MAX = 24;
export const UI_SCALE_MIN = 0.8;
export const UI_SCALE_MAX = 1.5;
export const UI_SCALE_STEP = 0.05;

export type StoredFields = Omit<SettingsRecord, 'shortcuts'>;

export function draftFromSettings(stored: StoredFields): SettingsDraft {
  return {
    locale: stored.locale,
    pageSize: String(stored.defaultDisplayLimit),
    themeMode: stored.themeMode,
    themePalette: stored.themePalette,
    editorTheme: stored.editorTheme,
    uiFontFamily: stored.uiFontFamily,
    editorFontFamily: stored.editorFontFamily,
    editorFontSize: String(stored.editorFontSize),
    uiScale: String(stored.uiScale),
    gridRenderMode: stored.gridRenderMode,
    columnWidthDensity: stored.columnWidthDensity,
    columnWidthMode: stored.columnWidthMode,
    reopenProjectsOnStart: stored.reopenProjectsOnStart,
  };
}

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

// Blank or non-numeric text keeps what is stored; Number("") would read as 0.
function typedNumber(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const value = Number(trimmed);
  return Number.isFinite(value) ? value : null;
}

export function normalizePageSize(text: string, stored: number): number {
  const value = typedNumber(text);
  return value === null ? stored : clamp(Math.floor(value), PAGE_SIZE_MIN, PAGE_SIZE_MAX);
}

export function normalizeFontSize(text: string, stored: number): number {
  const value = typedNumber(text);
  return value === null ? stored : clamp(Math.floor(value), FONT_SIZE_MIN, FONT_SIZE_MAX);
}

export function normalizeScale(text: string, stored: number): number {
  const value = typedNumber(text);
  return value === null ? stored : clamp(value, UI_SCALE_MIN, UI_SCALE_MAX);
}

/** The values "Apply and close" would store. */
export function normalizeDraft(draft: SettingsDraft, stored: StoredFields): StoredFields {
  return {
    locale: draft.locale,
    defaultDisplayLimit: normalizePageSize(draft.pageSize, stored.defaultDisplayLimit),
    themeMode: draft.themeMode,
    themePalette: draft.themePalette,
    editorTheme: draft.editorTheme,
    uiFontFamily: draft.uiFontFamily,
    editorFontFamily: draft.editorFontFamily,
    editorFontSize: normalizeFontSize(draft.editorFontSize, stored.editorFontSize),
    uiScale: normalizeScale(draft.uiScale, stored.uiScale),
    gridRenderMode: draft.gridRenderMode,
    columnWidthDensity: draft.columnWidthDensity,
    columnWidthMode: draft.columnWidthMode,
    reopenProjectsOnStart: draft.reopenProjectsOnStart,
  };
}

// Every stored field but the shortcuts, which the dialog applies at once.
const FIELDS = SETTINGS_KEYS.filter((key): key is Exclude<(typeof SETTINGS_KEYS)[number], 'shortcuts'> => key !== 'shortcuts');

export function draftDiffers(draft: SettingsDraft, stored: StoredFields): boolean {
  const next = normalizeDraft(draft, stored);
  return FIELDS.some((field) => next[field] !== stored[field]);
}

export type SettingsSetters = Pick<
  SettingsState,
  | 'setLocale'
  | 'setDefaultDisplayLimit'
  | 'setThemeMode'
  | 'setThemePalette'
  | 'setEditorTheme'
  | 'setUiFontFamily'
  | 'setEditorFontFamily'
  | 'setEditorFontSize'
  | 'setUiScale'
  | 'setGridRenderMode'
  | 'setColumnWidthDensity'
  | 'setColumnWidthMode'
  | 'setReopenProjectsOnStart'
>;

/**
 * Stores the draft: the language first (a failing switch stops here and throws), then every other
 * field in a fixed order. Gives the draft with the normalised numbers written back.
 */
export async function applyDraft(draft: SettingsDraft, stored: StoredFields, setters: SettingsSetters): Promise<SettingsDraft> {
  const next = normalizeDraft(draft, stored);
  if (next.locale !== stored.locale) await setters.setLocale(next.locale);
  setters.setDefaultDisplayLimit(next.defaultDisplayLimit);
  setters.setThemeMode(next.themeMode);
  setters.setThemePalette(next.themePalette);
  setters.setEditorTheme(next.editorTheme);
  setters.setUiFontFamily(next.uiFontFamily);
  setters.setEditorFontFamily(next.editorFontFamily);
  setters.setEditorFontSize(next.editorFontSize);
  setters.setUiScale(next.uiScale);
  setters.setGridRenderMode(next.gridRenderMode);
  setters.setColumnWidthDensity(next.columnWidthDensity);
  setters.setColumnWidthMode(next.columnWidthMode);
  setters.setReopenProjectsOnStart(next.reopenProjectsOnStart);
  return { ...draft, pageSize: String(next.defaultDisplayLimit), editorFontSize: String(next.editorFontSize), uiScale: String(next.uiScale) };
}
