import { describe, expect, it } from 'vitest';
import { defaultSettings } from '../shell/settings/settingsRecord.ts';
import { applyDraft, draftDiffers, draftFromSettings, normalizeDraft, type SettingsDraft, type SettingsSetters, type StoredFields } from './draft.ts';

const stored: StoredFields = { ...defaultSettings('en'), defaultDisplayLimit: 300, editorFontSize: 14, uiScale: 1.1 };
const draftWith = (patch: Partial<SettingsDraft>): SettingsDraft => ({ ...draftFromSettings(stored), ...patch });

describe('normalising the draft on apply', () => {
  it.each([
    ['pageSize', '50000', 'defaultDisplayLimit', 10000],
    ['pageSize', '0', 'defaultDisplayLimit', 1],
    ['pageSize', '-5', 'defaultDisplayLimit', 1],
    ['pageSize', '250.9', 'defaultDisplayLimit', 250],
    ['pageSize', '', 'defaultDisplayLimit', 300],
    ['pageSize', '  ', 'defaultDisplayLimit', 300],
    ['pageSize', 'abc', 'defaultDisplayLimit', 300],
    ['editorFontSize', '9.7', 'editorFontSize', 10],
    ['editorFontSize', '30', 'editorFontSize', 24],
    ['editorFontSize', '16.9', 'editorFontSize', 16],
    ['editorFontSize', '', 'editorFontSize', 14],
    ['uiScale', '2', 'uiScale', 1.5],
    ['uiScale', '0.5', 'uiScale', 0.8],
    ['uiScale', '1.25', 'uiScale', 1.25],
    ['uiScale', 'x', 'uiScale', 1.1],
  ] as const)('%s typed as %j stores %s = %s', (field, typed, key, expected) => {
    expect(normalizeDraft(draftWith({ [field]: typed }), stored)[key]).toBe(expected);
  });

  it.each([
    ['nothing changed', {}, false],
    ['the same number typed differently', { pageSize: '300.4' }, false],
    ['a blank number', { pageSize: '' }, false],
    ['only the language', { locale: 'zh-CN' }, true],
    ['a clamped number', { pageSize: '99999' }, true],
    ['the palette', { themePalette: 'zinc' }, true],
    ['the width layout', { columnWidthMode: 'content' }, true],
    ['reopening the last session', { reopenProjectsOnStart: false }, true],
  ] as const)('apply is enabled for %s: %s', (_name, patch, expected) => {
    expect(draftDiffers(draftWith(patch as Partial<SettingsDraft>), stored)).toBe(expected);
  });
});

function recordingSetters(failLocale = false) {
  const calls: [string, unknown][] = [];
  const setter = (name: string) => (value: unknown) => void calls.push([name, value]);
  const setters = {
    setLocale: async (value: unknown) => {
      calls.push(['setLocale', value]);
      if (failLocale) throw new Error('catalogue missing');
    },
    setDefaultDisplayLimit: setter('setDefaultDisplayLimit'),
    setThemeMode: setter('setThemeMode'),
    setThemePalette: setter('setThemePalette'),
    setEditorTheme: setter('setEditorTheme'),
    setUiFontFamily: setter('setUiFontFamily'),
    setEditorFontFamily: setter('setEditorFontFamily'),
    setEditorFontSize: setter('setEditorFontSize'),
    setUiScale: setter('setUiScale'),
    setGridRenderMode: setter('setGridRenderMode'),
    setColumnWidthDensity: setter('setColumnWidthDensity'),
    setColumnWidthMode: setter('setColumnWidthMode'),
    setReopenProjectsOnStart: setter('setReopenProjectsOnStart'),
  } as SettingsSetters;
  return { calls, setters };
}

describe('applying the draft', () => {
  it('switches the language first, then calls every setter in order and writes the numbers back', async () => {
    const { calls, setters } = recordingSetters();
    const next = await applyDraft(
      draftWith({ locale: 'zh-CN', pageSize: '50000', uiScale: '3', gridRenderMode: 'dom', reopenProjectsOnStart: false }),
      stored,
      setters,
    );
    expect(calls).toStrictEqual([
      ['setLocale', 'zh-CN'],
      ['setDefaultDisplayLimit', 10000],
      ['setThemeMode', stored.themeMode],
      ['setThemePalette', stored.themePalette],
      ['setEditorTheme', stored.editorTheme],
      ['setUiFontFamily', stored.uiFontFamily],
      ['setEditorFontFamily', stored.editorFontFamily],
      ['setEditorFontSize', 14],
      ['setUiScale', 1.5],
      ['setGridRenderMode', 'dom'],
      ['setColumnWidthDensity', stored.columnWidthDensity],
      ['setColumnWidthMode', stored.columnWidthMode],
      ['setReopenProjectsOnStart', false],
    ]);
    expect([next.pageSize, next.uiScale, next.editorFontSize]).toStrictEqual(['10000', '1.5', '14']);
  });

  it('leaves the language alone when it did not change', async () => {
    const { calls, setters } = recordingSetters();
    await applyDraft(draftWith({ pageSize: '20' }), stored, setters);
    expect(calls.map(([name]) => name)).not.toContain('setLocale');
    expect(calls).toContainEqual(['setDefaultDisplayLimit', 20]);
  });

  it('stores nothing else when the language switch fails', async () => {
    const { calls, setters } = recordingSetters(true);
    await expect(applyDraft(draftWith({ locale: 'zh-CN', pageSize: '20' }), stored, setters)).rejects.toThrow('catalogue missing');
    expect(calls).toStrictEqual([['setLocale', 'zh-CN']]);
  });
});
