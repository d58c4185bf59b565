// Editor colour themes: the list the settings offer, how "app" follows the palette, and the
// colour sets of the JetBrains and IDEA themes (turned into editor themes by the editor).

import type { Appearance, PaletteId } from './palettes.ts';

export const EDITOR_THEME_IDS = [
  'app',
  'jetbrains-light',
  'jetbrains-dark',
  'idea-light',
  'idea-dark',
  'vscode-light',
  'vscode-dark',
  'one-dark',
] as const;
export type EditorThemeId = (typeof EDITOR_THEME_IDS)[number];
export type ConcreteEditorThemeId = Exclude<EditorThemeId, 'app'>;

export const DEFAULT_EDITOR_THEME: EditorThemeId = 'app';

export const EDITOR_THEME_LABEL_KEYS = {
  app: 'editorThemes.followApp',
  'jetbrains-light': 'editorThemes.jetbrainsLight',
  'jetbrains-dark': 'editorThemes.jetbrainsDark',
  'idea-light': 'editorThemes.ideaLight',
  'idea-dark': 'editorThemes.ideaDark',
  'vscode-light': 'editorThemes.vscodeLight',
  'vscode-dark': 'editorThemes.vscodeDark',
  'one-dark': 'editorThemes.oneDark',
} as const satisfies Record<EditorThemeId, string>;

export function isEditorThemeId(value: unknown): value is EditorThemeId {
  return typeof value === 'string' && (EDITOR_THEME_IDS as readonly string[]).includes(value);
}

/** The theme the editor shows: the setting, or for "app" the one matching palette and appearance. */
export function resolveEditorTheme(setting: EditorThemeId, palette: PaletteId, appearance: Appearance): ConcreteEditorThemeId {
  if (setting !== 'app') return setting;
  const dark = appearance === 'dark';
  switch (palette) {
    case 'vscode':
      return dark ? 'vscode-dark' : 'vscode-light';
    case 'idea':
      return dark ? 'idea-dark' : 'idea-light';
    case 'jetbrains':
      return dark ? 'jetbrains-dark' : 'jetbrains-light';
    default:
      return dark ? 'one-dark' : 'vscode-light';
  }
}

export interface EditorColourSet {
  dark: boolean;
  background: string;
  foreground: string;
  selection: string;
  selectionMatch: string;
  cursor: string;
  gutterBackground: string;
  gutterForeground: string;
  gutterActiveForeground: string;
  activeLine: string;
  matchingBracket: string;
  gutterBorder: string;
  keyword: string;
  string: string;
  number: string;
  comment: string;
  type: string;
  variable: string;
  function: string;
  operator: string;
  punctuation: string;
  property: string;
  builtin: string;
  meta: string;
  invalid: string;
  tag: string;
  attribute: string;
  className: string;
  /** Keywords, strings and numbers in bold. */
  boldLiterals: boolean;
}

export type BuiltEditorThemeId = 'jetbrains-light' | 'jetbrains-dark' | 'idea-light' | 'idea-dark';

const JETBRAINS_LIGHT: EditorColourSet = {
  dark: false,
  background: '#ffffff',
  foreground: '#080808',
  selection: '#a6d2ff',
  selectionMatch: '#c9ecec',
  cursor: '#000000',
  gutterBackground: '#ffffff',
  gutterForeground: '#aeb3c2',
  gutterActiveForeground: '#767a8a',
  activeLine: '#f5f8fe',
  matchingBracket: '#93d9d9',
  gutterBorder: '#ebecf0',
  keyword: '#0033b3',
  string: '#067d17',
  number: '#1750eb',
  comment: '#8c8c8c',
  type: '#0033b3',
  variable: '#174ad4',
  function: '#00627a',
  operator: '#080808',
  punctuation: '#080808',
  property: '#871094',
  builtin: '#0033b3',
  meta: '#9e880d',
  invalid: '#f50000',
  tag: '#0033b3',
  attribute: '#871094',
  className: '#174be6',
  boldLiterals: true,
};

export const EDITOR_COLOUR_SETS: Record<BuiltEditorThemeId, EditorColourSet> = {
  'jetbrains-light': JETBRAINS_LIGHT,
  'jetbrains-dark': {
    dark: true,
    background: '#1e1f22',
    foreground: '#bcbec4',
    selection: '#2e436e',
    selectionMatch: '#114957',
    cursor: '#ced0d6',
    gutterBackground: '#1e1f22',
    gutterForeground: '#4b5059',
    gutterActiveForeground: '#a1a3ab',
    activeLine: '#26282e',
    matchingBracket: '#43454a',
    gutterBorder: '#313438',
    keyword: '#cf8e6d',
    string: '#6aab73',
    number: '#2aacb8',
    comment: '#7a7e85',
    type: '#cf8e6d',
    variable: '#bcbec4',
    function: '#56a8f5',
    operator: '#bcbec4',
    punctuation: '#bcbec4',
    property: '#c77dbb',
    builtin: '#cf8e6d',
    meta: '#b3ae60',
    invalid: '#f75464',
    tag: '#2fbaa3',
    attribute: '#b3ae60',
    className: '#56a8f5',
    boldLiterals: false,
  },
  'idea-light': {
    // The same syntax colours; IDEA's editor chrome is greyer.
    ...JETBRAINS_LIGHT,
    selectionMatch: '#93d9d9',
    gutterBackground: '#f2f2f2',
    gutterForeground: '#adadad',
    activeLine: '#fcfaed',
    gutterBorder: '#d4d4d4',
  },
  'idea-dark': {
    dark: true,
    background: '#2b2b2b',
    foreground: '#a9b7c6',
    selection: '#214283',
    selectionMatch: '#3b514d',
    cursor: '#bbbbbb',
    gutterBackground: '#313335',
    gutterForeground: '#606366',
    gutterActiveForeground: '#a4a3a3',
    activeLine: '#323232',
    matchingBracket: '#3b514d',
    gutterBorder: '#4d4d4d',
    keyword: '#cc7832',
    string: '#6a8759',
    number: '#6897bb',
    comment: '#808080',
    type: '#a9b7c6',
    variable: '#a9b7c6',
    function: '#ffc66d',
    operator: '#cc7832',
    punctuation: '#a9b7c6',
    property: '#9876aa',
    builtin: '#cc7832',
    meta: '#bbb529',
    invalid: '#ff0000',
    tag: '#e8bf6a',
    attribute: '#bababa',
    className: '#a9b7c6',
    boldLiterals: false,
  },
};
