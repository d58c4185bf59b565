import { describe, expect, it } from 'vitest';
import { defaultShortcuts } from '../../shell/settings/settingsRecord.ts';
import { keyBindingPlan, type EditorMode } from './keyBindingPlan.ts';

const keysOf = (mode: EditorMode, overrides: Record<string, string> = {}) =>
  keyBindingPlan({ ...defaultShortcuts(), ...overrides }, mode).map((level) => ({
    level: level.level,
    bindings: level.bindings.map((binding) => `${binding.actionId}=${binding.key}`),
  }));

describe('console key bindings', () => {
  it('bind the defaults in precedence order: search, run, then editing', () => {
    expect(keysOf('sql-main')).toStrictEqual([
      { level: 'search', bindings: ['find=Mod-f', 'replace=Mod-r', 'findNext=F3', 'findPrevious=Shift-F3'] },
      { level: 'run', bindings: ['executeSql=Mod-Enter'] },
      {
        level: 'editing',
        bindings: [
          'copyLine=Mod-d',
          'deleteLine=Mod-y',
          'toggleLineComment=Mod-/',
          'addNextOccurrence=Alt-j',
          'addNextOccurrence=Mod-g',
          'selectAllOccurrences=Mod-Shift-g',
          'formatSql=Mod-Alt-l',
          'saveSql=Mod-s',
          'selectAll=Mod-a',
          'commitTransaction=Mod-Alt-Enter',
          'rollbackTransaction=Mod-Alt-z',
        ],
      },
    ]);
  });

  it.each<[string, Record<string, string>, string, string[]]>([
    ['an override replaces the default', { executeSql: 'Ctrl+Shift+E' }, 'executeSql', ['Ctrl-Shift-e']],
    ['an empty text unassigns', { executeSql: '' }, 'executeSql', []],
    ['alternatives bind each', { saveSql: 'Mod+S / F2' }, 'saveSql', ['Mod-s', 'F2']],
    ['modifier names map case-insensitively', { formatSql: 'control+OPTION+shift+F' }, 'formatSql', ['Ctrl-Alt-Shift-f']],
    ['cmd and meta are Meta; esc is Escape', { copyLine: 'cmd+Esc / meta+k' }, 'copyLine', ['Meta-Escape', 'Meta-k']],
    ['function keys are upper case', { findNext: 'shift+f5' }, 'findNext', ['Shift-F5']],
  ])('%s', (_, overrides, actionId, expected) => {
    const all = keyBindingPlan({ ...defaultShortcuts(), ...overrides }, 'sql-main').flatMap((level) => level.bindings);
    expect(all.filter((binding) => binding.actionId === actionId).map((binding) => binding.key)).toStrictEqual(expected);
  });

  it('a missing entry takes the default', () => {
    const { executeSql: _dropped, ...rest } = defaultShortcuts();
    const run = keyBindingPlan(rest, 'sql-main').find((level) => level.level === 'run');
    expect(run?.bindings).toStrictEqual([{ actionId: 'executeSql', key: 'Mod-Enter' }]);
  });

  it('the snippet editor gets line editing and find next/previous, keeps save, and has no run, format or replace', () => {
    const ids = new Set(keyBindingPlan(defaultShortcuts(), 'snippet-editor').flatMap((level) => level.bindings.map((binding) => binding.actionId)));
    expect([...ids].sort()).toStrictEqual(
      ['addNextOccurrence', 'copyLine', 'deleteLine', 'findNext', 'findPrevious', 'saveSql', 'selectAll', 'selectAllOccurrences', 'toggleLineComment'].sort(),
    );
  });
});
