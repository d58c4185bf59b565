import { describe, expect, it } from 'vitest';
import { defaultShortcuts } from '../shell/settings/settingsRecord.ts';
import type { KeyEventLike } from '../shell/shortcuts/shortcutText.ts';
import { captureKey, LISTED_SHORTCUT_ACTIONS } from './shortcutCapture.ts';

const key = (k: string, mods: Partial<Omit<KeyEventLike, 'key'>> = {}): KeyEventLike => ({
  key: k,
  metaKey: false,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  ...mods,
});

describe('capturing a shortcut', () => {
  const shortcuts = defaultShortcuts();

  it.each([
    ['Escape ends capturing', 'closeTab', key('Escape'), false, { kind: 'cancel' }],
    ['a bare letter is ignored', 'closeTab', key('k'), false, { kind: 'ignore' }],
    ['a bare modifier is ignored', 'closeTab', key('Control', { ctrlKey: true }), false, { kind: 'ignore' }],
    ['Ctrl+T conflicts with the new console (both global)', 'closeTab', key('t', { ctrlKey: true }), false, { kind: 'conflict', with: 'newConsole' }],
    ['Cmd+T on macOS conflicts the same way', 'closeTab', key('t', { metaKey: true }), true, { kind: 'conflict', with: 'newConsole' }],
    ['Ctrl+O for a grid action conflicts with the global search', 'viewRowDetails', key('o', { ctrlKey: true }), false, { kind: 'conflict', with: 'searchDatabase' }],
    ['Ctrl+F for a grid action does not meet the search scope', 'viewRowDetails', key('f', { ctrlKey: true }), false, { kind: 'assign', text: 'Mod+F' }],
    ['Ctrl+Shift+K is assigned', 'closeTab', key('K', { ctrlKey: true, shiftKey: true }), false, { kind: 'assign', text: 'Mod+Shift+K' }],
    ['F5 alone is assigned', 'executeSql', key('F5'), false, { kind: 'assign', text: 'F5' }],
    ['the own current shortcut is no conflict', 'closeTab', key('w', { ctrlKey: true }), false, { kind: 'assign', text: 'Mod+W' }],
  ] as const)('%s', (_name, action, event, isMac, expected) => {
    expect(captureKey(event, action, shortcuts, isMac)).toStrictEqual(expected);
  });

  it('a cleared shortcut no longer conflicts', () => {
    expect(captureKey(key('t', { ctrlKey: true }), 'closeTab', { ...shortcuts, newConsole: '' }, false)).toStrictEqual({ kind: 'assign', text: 'Mod+T' });
  });

  it('lists every action but the clipboard and select-all ones', () => {
    expect(LISTED_SHORTCUT_ACTIONS.map((action) => action.id)).toStrictEqual([
      'executeSql', 'commitTransaction', 'rollbackTransaction', 'saveSql', 'formatSql', 'copyLine', 'deleteLine', 'toggleLineComment', 'addNextOccurrence', 'selectAllOccurrences',
      'find', 'replace', 'findNext', 'findPrevious', 'searchDatabase', 'jumpToColumn', 'viewRowDetails', 'newConsole', 'closeTab',
    ]);
  });
});
