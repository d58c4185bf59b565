import { describe, expect, it } from 'vitest';
import {
  CASCADIA_CODE_STACK,
  CONSOLAS_STACK,
  FIRA_CODE_STACK,
  GEIST_TABULAR_STACK,
  JETBRAINS_MONO_STACK,
  SF_MONO_STACK,
  SOURCE_CODE_PRO_STACK,
  SYSTEM_MONO_STACK,
} from '../theme/fonts.ts';
import { SHORTCUT_ACTIONS } from '../shortcuts/actions.ts';
import { defaultSettings, normalizeSettings, SETTINGS_KEYS, type SettingsRecord } from './settingsRecord.ts';

const normalize = (input: Record<string, unknown>) => normalizeSettings(input, 'en');

describe('defaults', () => {
  it('hold every key with its default and the detected locale', () => {
    const defaults = defaultSettings('zh-CN');
    expect(Object.keys(defaults).sort()).toStrictEqual([...SETTINGS_KEYS].sort());
    expect({ ...defaults, shortcuts: undefined }).toStrictEqual({
      locale: 'zh-CN',
      defaultDisplayLimit: 200,
      themeMode: 'light',
      themePalette: 'jetbrains',
      editorTheme: 'app',
      uiFontFamily: JETBRAINS_MONO_STACK,
      editorFontFamily: JETBRAINS_MONO_STACK,
      editorFontSize: 13,
      uiScale: 1,
      gridRenderMode: 'canvas',
      columnWidthDensity: 'standard',
      columnWidthMode: 'fill',
      reopenProjectsOnStart: true,
      shortcuts: undefined,
    });
    expect(defaults.shortcuts).toMatchObject({ executeSql: 'Mod+Enter', addNextOccurrence: 'Alt+J / Mod+G', newConsole: 'Mod+T' });
    expect(Object.keys(defaults.shortcuts)).toStrictEqual(SHORTCUT_ACTIONS.map((action) => action.id));
  });

  it.each([undefined, null, 'text', 42, [], [{ themeMode: 'dark' }]])('replace a record that is not an object (%j)', (input) => {
    expect(normalizeSettings(input, 'zh-CN')).toStrictEqual(defaultSettings('zh-CN'));
  });
});

type Case = [key: keyof SettingsRecord, stored: unknown, expected: unknown];

describe('normalizeSettings', () => {
  const cases: Case[] = [
    ['locale', 'en', 'en'],
    ['locale', 'zh-CN', 'zh-CN'],
    ['locale', 'zh-cn', 'en'],
    ['locale', 'fr', 'en'],
    ['locale', 7, 'en'],
    ['defaultDisplayLimit', 0, 1],
    ['defaultDisplayLimit', -5, 1],
    ['defaultDisplayLimit', 250.9, 250],
    ['defaultDisplayLimit', 50000, 50000],
    ['defaultDisplayLimit', 'lots', 200],
    ['defaultDisplayLimit', '300', 200],
    ['editorFontSize', '16', 13],
    ['uiScale', '1.2', 1],
    ['defaultDisplayLimit', null, 200],
    ['defaultDisplayLimit', Number.NaN, 200],
    ['themeMode', 'dark', 'dark'],
    ['themeMode', 'system', 'system'],
    ['themeMode', 'Dark', 'light'],
    ['themeMode', 'auto', 'light'],
    ['themePalette', 'pearl', 'pearl'],
    ['themePalette', 'zinc', 'zinc'],
    ['themePalette', 'mist', 'mist'],
    ['themePalette', 'idea', 'idea'],
    ['themePalette', 'vscode', 'vscode'],
    ['themePalette', 'sunset', 'jetbrains'],
    ['editorTheme', 'one-dark', 'one-dark'],
    ['editorTheme', 'idea-dark', 'idea-dark'],
    ['editorTheme', 'monokai', 'app'],
    ['uiFontFamily', GEIST_TABULAR_STACK, GEIST_TABULAR_STACK],
    ['uiFontFamily', `  ${CONSOLAS_STACK}  `, CONSOLAS_STACK],
    ['uiFontFamily', 'Comic Sans MS', JETBRAINS_MONO_STACK],
    ['uiFontFamily', '   ', JETBRAINS_MONO_STACK],
    ['editorFontFamily', '', JETBRAINS_MONO_STACK],
    ['editorFontFamily', FIRA_CODE_STACK, FIRA_CODE_STACK],
    ['editorFontFamily', GEIST_TABULAR_STACK, JETBRAINS_MONO_STACK],
    ['editorFontFamily', 'Menlo, monospace', SF_MONO_STACK],
    ['editorFontFamily', 'My Favourite Font', JETBRAINS_MONO_STACK],
    ['editorFontFamily', "'JetBrains Mono', monospace", JETBRAINS_MONO_STACK],
    ['editorFontFamily', "'JetBrains Mono', 'Cascadia Code'", CASCADIA_CODE_STACK],
    ['editorFontFamily', "'Fira Code', monospace", FIRA_CODE_STACK],
    ['editorFontFamily', 'Source Code Pro', SOURCE_CODE_PRO_STACK],
    ['editorFontFamily', 'SF Mono', SF_MONO_STACK],
    ['editorFontFamily', 'Consolas', CONSOLAS_STACK],
    ['editorFontFamily', 'ui-monospace, monospace', SYSTEM_MONO_STACK],
    ['editorFontFamily', 'monospace', SYSTEM_MONO_STACK],
    ['editorFontSize', 9.7, 10],
    ['editorFontSize', 30, 24],
    ['editorFontSize', 14.9, 14],
    ['editorFontSize', 'big', 13],
    ['uiScale', 2, 1.5],
    ['uiScale', 0.5, 0.8],
    ['uiScale', 1.15, 1.15],
    ['uiScale', {}, 1],
    ['gridRenderMode', 'dom', 'dom'],
    ['gridRenderMode', 'webgl', 'canvas'],
    ['columnWidthDensity', 'compact', 'compact'],
    ['columnWidthDensity', 'comfortable', 'comfortable'],
    ['columnWidthDensity', 'tight', 'standard'],
    ['columnWidthMode', 'content', 'content'],
    ['columnWidthMode', 'auto', 'fill'],
    ['reopenProjectsOnStart', false, false],
    ['reopenProjectsOnStart', 'no', true],
  ];

  it.each(cases)('%s: %j is stored as %j', (key, stored, expected) => {
    expect(normalize({ [key]: stored })[key]).toStrictEqual(expected);
  });

  it('keeps an empty shortcut, trims texts, restores missing or non-text entries and drops unknown ids', () => {
    const shortcuts = normalize({
      shortcuts: { executeSql: '', formatSql: '  Mod+Shift+F ', closeTab: 5, retiredAction: 'Mod+Q' },
    }).shortcuts;
    expect(shortcuts.executeSql).toBe('');
    expect(shortcuts.formatSql).toBe('Mod+Shift+F');
    expect(shortcuts.closeTab).toBe('Mod+W');
    expect(shortcuts.newConsole).toBe('Mod+T');
    expect(Object.keys(shortcuts)).toStrictEqual(SHORTCUT_ACTIONS.map((action) => action.id));
  });

  it('drops keys that are not part of the record', () => {
    expect(Object.keys(normalize({ themeMode: 'dark', loaded: true, extra: 1 })).sort()).toStrictEqual([...SETTINGS_KEYS].sort());
  });
});
