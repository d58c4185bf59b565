// The colour palettes: one set of design tokens per palette and appearance. This table is
// the single source of the palette colours; paletteCss.ts turns it into the style sheet and
// index.html's start-up script carries the bg/text pair of each (checked by a test).

export type Appearance = 'light' | 'dark';
export type ThemeMode = Appearance | 'system';

export const PALETTE_IDS = ['pearl', 'mist', 'zinc', 'jetbrains', 'idea', 'vscode'] as const;
export type PaletteId = (typeof PALETTE_IDS)[number];

export const DEFAULT_PALETTE: PaletteId = 'jetbrains';

export const PALETTE_TOKEN_NAMES = [
  '--bg-base',
  '--bg-surface',
  '--bg-surface-hover',
  '--bg-secondary',
  '--border-color',
  '--border-color-hover',
  '--text-main',
  '--text-muted',
  '--text-subtle',
  '--accent-color',
  '--accent-hover',
  '--accent-light',
  '--accent-ring',
  '--accent-ring-strong',
  '--sidebar-bg',
  '--sidebar-surface',
  '--sidebar-hover',
  '--sidebar-active',
  '--sidebar-border',
  '--sidebar-text',
  '--chrome-bg',
  '--chrome-muted',
  '--panel-gutter-bg',
  '--editor-toolbar-bg',
  '--editor-bg',
  '--editor-gutter-bg',
  '--editor-gutter-fg',
  '--editor-gutter-active-fg',
  '--editor-active-line-bg',
] as const;
export type PaletteToken = (typeof PALETTE_TOKEN_NAMES)[number];
export type PaletteTokens = Record<PaletteToken, string>;

export interface PaletteInfo {
  id: PaletteId;
  /** Catalogue key of the palette's name. */
  labelKey:
    | 'settings.general.paletteNames.pearl'
    | 'settings.general.paletteNames.mist'
    | 'settings.general.paletteNames.zinc'
    | 'settings.general.paletteNames.jetbrains'
    | 'settings.general.paletteNames.idea'
    | 'settings.general.paletteNames.vscode';
  rootClass: `theme-${PaletteId}`;
  previewColour: string;
  group: 'product' | 'matchIde';
}

/** In the order the settings dialog lists them. */
export const PALETTES: readonly PaletteInfo[] = [
  { id: 'pearl', labelKey: 'settings.general.paletteNames.pearl', rootClass: 'theme-pearl', previewColour: '#5ea9c6', group: 'product' },
  { id: 'mist', labelKey: 'settings.general.paletteNames.mist', rootClass: 'theme-mist', previewColour: '#4a7bb7', group: 'product' },
  { id: 'zinc', labelKey: 'settings.general.paletteNames.zinc', rootClass: 'theme-zinc', previewColour: '#2563eb', group: 'product' },
  { id: 'jetbrains', labelKey: 'settings.general.paletteNames.jetbrains', rootClass: 'theme-jetbrains', previewColour: '#7b61ff', group: 'matchIde' },
  { id: 'idea', labelKey: 'settings.general.paletteNames.idea', rootClass: 'theme-idea', previewColour: '#4b6eaf', group: 'matchIde' },
  { id: 'vscode', labelKey: 'settings.general.paletteNames.vscode', rootClass: 'theme-vscode', previewColour: '#007acc', group: 'matchIde' },
];

export const PALETTE_ROOT_CLASSES: readonly string[] = PALETTES.map((palette) => palette.rootClass);

export function isPaletteId(value: unknown): value is PaletteId {
  return typeof value === 'string' && (PALETTE_IDS as readonly string[]).includes(value);
}

type BaseTokens = Omit<PaletteTokens, '--accent-light' | '--accent-ring' | '--accent-ring-strong'>;

// Rings and the pale tint are the accent with partial opacity, so they follow it.
function withAccentTints(tokens: BaseTokens, appearance: Appearance): PaletteTokens {
  const accent = tokens['--accent-color'];
  return {
    ...tokens,
    '--accent-light': `${accent}${appearance === 'dark' ? '26' : '1a'}`,
    '--accent-ring': `${accent}40`,
    '--accent-ring-strong': `${accent}73`,
  };
}

const RAW: Record<PaletteId, Record<Appearance, BaseTokens>> = {
  pearl: {
    light: {
      '--bg-base': '#f6f9fb', '--bg-surface': '#fff', '--bg-surface-hover': '#f0f5f8', '--bg-secondary': '#eef4f7',
      '--border-color': '#d9e3ea', '--border-color-hover': '#c3d2dc',
      '--text-main': '#162937', '--text-muted': '#667d8f', '--text-subtle': '#93a5b3',
      '--accent-color': '#5ea9c6', '--accent-hover': '#4a97b5',
      '--sidebar-bg': '#f6f9fb', '--sidebar-surface': '#fff', '--sidebar-hover': '#e9f1f5', '--sidebar-active': '#5ea9c61f',
      '--sidebar-border': '#d9e3ea', '--sidebar-text': '#2b4150',
      '--chrome-bg': '#eef4f7', '--chrome-muted': '#667d8f', '--panel-gutter-bg': '#eef4f7', '--editor-toolbar-bg': '#f6f9fb',
      '--editor-bg': '#fff', '--editor-gutter-bg': '#fff', '--editor-gutter-fg': '#a3b4c1', '--editor-gutter-active-fg': '#4f6678',
      '--editor-active-line-bg': '#f2f8fb',
    },
    dark: {
      '--bg-base': '#0f1419', '--bg-surface': '#151b22', '--bg-surface-hover': '#1b232c', '--bg-secondary': '#111820',
      '--border-color': '#263442', '--border-color-hover': '#34475a',
      '--text-main': '#e6edf3', '--text-muted': '#9aa8b5', '--text-subtle': '#6b7b8a',
      '--accent-color': '#62b2d2', '--accent-hover': '#7cc1dc',
      '--sidebar-bg': '#0f1419', '--sidebar-surface': '#151b22', '--sidebar-hover': '#18212a', '--sidebar-active': '#62b2d224',
      '--sidebar-border': '#1f2a35', '--sidebar-text': '#c9d5df',
      '--chrome-bg': '#0c1115', '--chrome-muted': '#7d8d9b', '--panel-gutter-bg': '#0c1115', '--editor-toolbar-bg': '#151b22',
      '--editor-bg': '#1e1f22', '--editor-gutter-bg': '#1e1f22', '--editor-gutter-fg': '#4b5563', '--editor-gutter-active-fg': '#a1b0bd',
      '--editor-active-line-bg': '#26282e',
    },
  },
  mist: {
    light: {
      '--bg-base': '#f8fafc', '--bg-surface': '#fff', '--bg-surface-hover': '#f1f5f9', '--bg-secondary': '#ecf1f7',
      '--border-color': '#d6dfea', '--border-color-hover': '#bccadb',
      '--text-main': '#263240', '--text-muted': '#607080', '--text-subtle': '#8a97a6',
      '--accent-color': '#4a7bb7', '--accent-hover': '#3d6aa2',
      '--sidebar-bg': '#f4f7fb', '--sidebar-surface': '#fff', '--sidebar-hover': '#e8eef6', '--sidebar-active': '#dce4f0',
      '--sidebar-border': '#d6dfea', '--sidebar-text': '#33414f',
      '--chrome-bg': '#edf2f8', '--chrome-muted': '#607080', '--panel-gutter-bg': '#ecf1f7', '--editor-toolbar-bg': '#f8fafc',
      '--editor-bg': '#fff', '--editor-gutter-bg': '#fff', '--editor-gutter-fg': '#a0acba', '--editor-gutter-active-fg': '#4f5e6e',
      '--editor-active-line-bg': '#f3f7fc',
    },
    dark: {
      '--bg-base': '#181c22', '--bg-surface': '#20262e', '--bg-surface-hover': '#262d36', '--bg-secondary': '#1c2128',
      '--border-color': '#3a4450', '--border-color-hover': '#4a5666',
      '--text-main': '#dce2ea', '--text-muted': '#94a0b0', '--text-subtle': '#6b7686',
      '--accent-color': '#6c9ad6', '--accent-hover': '#86addf',
      '--sidebar-bg': '#1c2128', '--sidebar-surface': '#20262e', '--sidebar-hover': '#252c35', '--sidebar-active': '#2e3640',
      '--sidebar-border': '#2c343e', '--sidebar-text': '#c8d0da',
      '--chrome-bg': '#15191e', '--chrome-muted': '#7f8a99', '--panel-gutter-bg': '#15191e', '--editor-toolbar-bg': '#20262e',
      '--editor-bg': '#1e2430', '--editor-gutter-bg': '#1e2430', '--editor-gutter-fg': '#4f5a68', '--editor-gutter-active-fg': '#a7b2c0',
      '--editor-active-line-bg': '#252c38',
    },
  },
  zinc: {
    light: {
      '--bg-base': '#fafafa', '--bg-surface': '#fff', '--bg-surface-hover': '#f4f4f5', '--bg-secondary': '#f4f4f5',
      '--border-color': '#e4e4e7', '--border-color-hover': '#d4d4d8',
      '--text-main': '#18181b', '--text-muted': '#71717a', '--text-subtle': '#a1a1aa',
      '--accent-color': '#2563eb', '--accent-hover': '#1d4ed8',
      '--sidebar-bg': '#fafafa', '--sidebar-surface': '#fff', '--sidebar-hover': '#f4f4f5', '--sidebar-active': '#e4e4e7',
      '--sidebar-border': '#e4e4e7', '--sidebar-text': '#27272a',
      '--chrome-bg': '#f4f4f5', '--chrome-muted': '#71717a', '--panel-gutter-bg': '#f4f4f5', '--editor-toolbar-bg': '#fafafa',
      '--editor-bg': '#fff', '--editor-gutter-bg': '#fff', '--editor-gutter-fg': '#a1a1aa', '--editor-gutter-active-fg': '#52525b',
      '--editor-active-line-bg': '#f8f8f9',
    },
    dark: {
      '--bg-base': '#09090b', '--bg-surface': '#18181b', '--bg-surface-hover': '#27272a', '--bg-secondary': '#18181b',
      '--border-color': '#ffffff1a', '--border-color-hover': '#ffffff26',
      '--text-main': '#fafafa', '--text-muted': '#a1a1aa', '--text-subtle': '#71717a',
      '--accent-color': '#3b82f6', '--accent-hover': '#60a5fa',
      '--sidebar-bg': '#09090b', '--sidebar-surface': '#18181b', '--sidebar-hover': '#1f1f23', '--sidebar-active': '#3f3f46',
      '--sidebar-border': '#ffffff14', '--sidebar-text': '#e4e4e7',
      '--chrome-bg': '#09090b', '--chrome-muted': '#a1a1aa', '--panel-gutter-bg': '#09090b', '--editor-toolbar-bg': '#18181b',
      '--editor-bg': '#18181b', '--editor-gutter-bg': '#18181b', '--editor-gutter-fg': '#52525b', '--editor-gutter-active-fg': '#a1a1aa',
      '--editor-active-line-bg': '#1f1f23',
    },
  },
  jetbrains: {
    light: {
      '--bg-base': '#f8f9fb', '--bg-surface': '#fff', '--bg-surface-hover': '#f2f3f5', '--bg-secondary': '#ebedf1',
      '--border-color': '#d3d8e0', '--border-color-hover': '#bcc3ce',
      '--text-main': '#1f2328', '--text-muted': '#646c77', '--text-subtle': '#8f96a1',
      '--accent-color': '#6c5dd3', '--accent-hover': '#5b4cc2',
      '--sidebar-bg': '#f2f3f5', '--sidebar-surface': '#fff', '--sidebar-hover': '#e6e8ed', '--sidebar-active': '#dde0e8',
      '--sidebar-border': '#dfe1e5', '--sidebar-text': '#27282e',
      '--chrome-bg': '#ebedf1', '--chrome-muted': '#646c77', '--panel-gutter-bg': '#ebedf1', '--editor-toolbar-bg': '#f7f8fa',
      '--editor-bg': '#fff', '--editor-gutter-bg': '#fff', '--editor-gutter-fg': '#aeb3c2', '--editor-gutter-active-fg': '#767a8a',
      '--editor-active-line-bg': '#f5f8fe',
    },
    dark: {
      '--bg-base': '#1e1f22', '--bg-surface': '#2b2d30', '--bg-surface-hover': '#313438', '--bg-secondary': '#24272c',
      '--border-color': '#3f4248', '--border-color-hover': '#4e525a',
      '--text-main': '#dfe1e5', '--text-muted': '#9a9ea6', '--text-subtle': '#6f737a',
      '--accent-color': '#7b61ff', '--accent-hover': '#8f7aff',
      '--sidebar-bg': '#1e1f22', '--sidebar-surface': '#2b2d30', '--sidebar-hover': '#2e3036', '--sidebar-active': '#3a3d44',
      '--sidebar-border': '#393b40', '--sidebar-text': '#dfe1e5',
      '--chrome-bg': '#2b2d30', '--chrome-muted': '#9a9ea6', '--panel-gutter-bg': '#1e1f22', '--editor-toolbar-bg': '#2b2d30',
      '--editor-bg': '#1e1f22', '--editor-gutter-bg': '#1e1f22', '--editor-gutter-fg': '#4b5059', '--editor-gutter-active-fg': '#a1a3ab',
      '--editor-active-line-bg': '#26282e',
    },
  },
  idea: {
    light: {
      '--bg-base': '#fafafa', '--bg-surface': '#fff', '--bg-surface-hover': '#f0f1f3', '--bg-secondary': '#e6e7eb',
      '--border-color': '#d5d7db', '--border-color-hover': '#babdc2',
      '--text-main': '#2b2b2b', '--text-muted': '#6a6d71', '--text-subtle': '#999b9e',
      '--accent-color': '#4b6eaf', '--accent-hover': '#3d5e9c',
      '--sidebar-bg': '#ebecf0', '--sidebar-surface': '#f7f8fa', '--sidebar-hover': '#dfe1e6', '--sidebar-active': '#d2d8e2',
      '--sidebar-border': '#d1d3d8', '--sidebar-text': '#2b2b2b',
      '--chrome-bg': '#ebecf0', '--chrome-muted': '#6a6d71', '--panel-gutter-bg': '#e6e7eb', '--editor-toolbar-bg': '#f7f8fa',
      '--editor-bg': '#fff', '--editor-gutter-bg': '#f2f2f2', '--editor-gutter-fg': '#adadad', '--editor-gutter-active-fg': '#767a8a',
      '--editor-active-line-bg': '#fcfaed',
    },
    dark: {
      '--bg-base': '#2b2b2b', '--bg-surface': '#2b2b2b', '--bg-surface-hover': '#353739', '--bg-secondary': '#2b2b2b',
      '--border-color': '#555657', '--border-color-hover': '#646566',
      '--text-main': '#bbb', '--text-muted': '#8b8d8f', '--text-subtle': '#6c6e70',
      '--accent-color': '#6a87c5', '--accent-hover': '#7d97cf',
      '--sidebar-bg': '#2b2b2b', '--sidebar-surface': '#313335', '--sidebar-hover': '#353739', '--sidebar-active': '#484e56',
      '--sidebar-border': '#3c3f41', '--sidebar-text': '#bbbbbb',
      '--chrome-bg': '#3c3f41', '--chrome-muted': '#8b8d8f', '--panel-gutter-bg': '#313335', '--editor-toolbar-bg': '#313335',
      '--editor-bg': '#2b2b2b', '--editor-gutter-bg': '#313335', '--editor-gutter-fg': '#606366', '--editor-gutter-active-fg': '#a4a3a3',
      '--editor-active-line-bg': '#323232',
    },
  },
  vscode: {
    light: {
      '--bg-base': '#f3f3f3', '--bg-surface': '#fff', '--bg-surface-hover': '#e8e8e8', '--bg-secondary': '#ddd',
      '--border-color': '#e0e0e0', '--border-color-hover': '#c8c8c8',
      '--text-main': '#333', '--text-muted': '#6a6a6a', '--text-subtle': '#9a9a9a',
      '--accent-color': '#007acc', '--accent-hover': '#0066ad',
      '--sidebar-bg': '#f3f3f3', '--sidebar-surface': '#fff', '--sidebar-hover': '#e8e8e8', '--sidebar-active': '#dcdcdc',
      '--sidebar-border': '#e0e0e0', '--sidebar-text': '#3b3b3b',
      '--chrome-bg': '#dddddd', '--chrome-muted': '#6a6a6a', '--panel-gutter-bg': '#e8e8e8', '--editor-toolbar-bg': '#f3f3f3',
      '--editor-bg': '#fff', '--editor-gutter-bg': '#fff', '--editor-gutter-fg': '#237893', '--editor-gutter-active-fg': '#0b216f',
      '--editor-active-line-bg': '#f5f5f5',
    },
    dark: {
      '--bg-base': '#1e1e1e', '--bg-surface': '#252526', '--bg-surface-hover': '#2a2d2e', '--bg-secondary': '#252526',
      '--border-color': '#3c3c3c', '--border-color-hover': '#505050',
      '--text-main': '#ccc', '--text-muted': '#858585', '--text-subtle': '#6b6b6b',
      '--accent-color': '#007acc', '--accent-hover': '#1c8ad6',
      '--sidebar-bg': '#252526', '--sidebar-surface': '#252526', '--sidebar-hover': '#2a2d2e', '--sidebar-active': '#3e3e42',
      '--sidebar-border': '#333333', '--sidebar-text': '#cccccc',
      '--chrome-bg': '#3c3c3c', '--chrome-muted': '#9d9d9d', '--panel-gutter-bg': '#1e1e1e', '--editor-toolbar-bg': '#252526',
      '--editor-bg': '#1e1e1e', '--editor-gutter-bg': '#1e1e1e', '--editor-gutter-fg': '#858585', '--editor-gutter-active-fg': '#c6c6c6',
      '--editor-active-line-bg': '#282828',
    },
  },
};

export const PALETTE_TOKENS: Record<PaletteId, Record<Appearance, PaletteTokens>> = Object.fromEntries(
  PALETTE_IDS.map((id) => [id, { light: withAccentTints(RAW[id].light, 'light'), dark: withAccentTints(RAW[id].dark, 'dark') }]),
) as Record<PaletteId, Record<Appearance, PaletteTokens>>;

export interface BootColours {
  bg: string;
  fg: string;
}

/** Long hex form of the palette's page colours, as the start-up script paints them. */
export function bootColours(palette: PaletteId, appearance: Appearance): BootColours {
  const tokens = PALETTE_TOKENS[palette][appearance];
  return { bg: longHex(tokens['--bg-base']), fg: longHex(tokens['--text-main']) };
}

function longHex(colour: string): string {
  return /^#[0-9a-f]{3}$/i.test(colour) ? `#${[...colour.slice(1)].map((digit) => digit + digit).join('')}` : colour;
}
