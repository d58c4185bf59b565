export {
  applyAppearanceToDocument,
  applyFontsAndScale,
  resolveAppearance,
  systemPrefersDark,
  watchSystemPreference,
} from './appearance.ts';
export { parseCssColour, type Rgba } from './colour.ts';
export {
  DEFAULT_EDITOR_THEME,
  EDITOR_COLOUR_SETS,
  EDITOR_THEME_IDS,
  EDITOR_THEME_LABEL_KEYS,
  resolveEditorTheme,
  type ConcreteEditorThemeId,
  type EditorColourSet,
  type EditorThemeId,
} from './editorThemes.ts';
export { EDITOR_FONT_CHOICES, UI_FONT_CHOICES, type FontChoice } from './fonts.ts';
export { installPaletteStyles } from './paletteCss.ts';
export { PALETTES, PALETTE_IDS, type Appearance, type PaletteId, type PaletteInfo, type ThemeMode } from './palettes.ts';
export {
  applyFonts,
  applyTheme,
  markPlatformFromBrowser,
  markPlatformFromHost,
  showWindowOnce,
  startThemeSync,
  syncBootWindowBackground,
  WINDOW_APPEARANCE_KEY,
} from './themeSync.ts';
export { useResolvedAppearance } from './useResolvedAppearance.ts';
