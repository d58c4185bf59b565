import { describe, expect, it } from 'vitest';
import { defaultShortcuts } from '../settings/settingsRecord.ts';
import { SHORTCUT_ACTIONS } from './actions.ts';
import {
  displayShortcut,
  eventMatchesShortcut,
  findShortcutConflict,
  isMacPlatform,
  parseShortcut,
  recordShortcut,
  splitAlternatives,
  toEditorBindings,
  type KeyEventLike,
} from './shortcutText.ts';

const press = (key: string, mods: Partial<Omit<KeyEventLike, 'key'>> = {}): KeyEventLike => ({
  key,
  metaKey: false,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  ...mods,
});

describe('parsing', () => {
  it.each<[string, string[]]>([
    ['Mod+Enter', ['Mod+Enter']],
    ['Alt+J / Mod+G', ['Alt+J', 'Mod+G']],
    ['Alt+J/Mod+G', ['Alt+J', 'Mod+G']],
    ['Mod+/', ['Mod+/']],
    ['Mod+/ / Alt+/', ['Mod+/', 'Alt+/']],
    ['', []],
    ['  ', []],
  ])('%j splits into %j', (text, expected) => {
    expect(splitAlternatives(text)).toStrictEqual(expected);
  });

  it('reads modifiers case-insensitively and maps key names', () => {
    expect(parseShortcut('control+OPTION+shift+ArrowUp')).toStrictEqual([
      { mod: false, meta: false, ctrl: true, alt: true, shift: true, key: 'up' },
    ]);
    expect(parseShortcut('cmd+Esc / Mod+Plus / Ctrl+space')).toStrictEqual([
      { mod: false, meta: true, ctrl: false, alt: false, shift: false, key: 'escape' },
      { mod: true, meta: false, ctrl: false, alt: false, shift: false, key: '+' },
      { mod: false, meta: false, ctrl: true, alt: false, shift: false, key: 'space' },
    ]);
  });
});

describe('editor bindings', () => {
  it.each<[string, string[]]>([
    ['Mod+Alt+L', ['Mod-Alt-l']],
    ['Alt+J / Mod+G', ['Alt-j', 'Mod-g']],
    ['Shift+f3', ['Shift-F3']],
    ['cmd+control+option+Esc', ['Meta-Ctrl-Alt-Escape']],
    ['Mod+/', ['Mod-/']],
    ['Mod+Enter', ['Mod-Enter']],
    ['Mod+S / ', ['Mod-s']],
    ['', []],
  ])('%j becomes %j', (text, expected) => {
    expect(toEditorBindings(text)).toStrictEqual(expected);
  });
});

describe('event matching', () => {
  it.each<[string, KeyEventLike, boolean, boolean]>([
    ['Mod+Enter', press('Enter', { ctrlKey: true }), false, true],
    ['Mod+Enter', press('Enter', { metaKey: true }), true, true],
    ['Mod+Enter', press('Enter', { metaKey: true }), false, false],
    ['Mod+Enter', press('Enter', { ctrlKey: true, shiftKey: true }), false, false],
    ['Mod+Enter', press('Enter'), false, false],
    ['Mod+Shift+G', press('G', { ctrlKey: true, shiftKey: true }), false, true],
    ['Alt+J / Mod+G', press('g', { ctrlKey: true }), false, true],
    ['Alt+J / Mod+G', press('j', { altKey: true }), false, true],
    ['Alt+J / Mod+G', press('∆', { altKey: true, code: 'KeyJ' }), true, true],
    ['Alt+J / Mod+G', press('k', { altKey: true }), false, false],
    ['F3', press('F3'), false, true],
    ['Shift+F3', press('F3'), false, false],
    ['Ctrl+Space', press(' ', { ctrlKey: true }), true, true],
    ['Mod+Plus', press('+', { ctrlKey: true }), false, true],
    ['Esc', press('Escape'), false, true],
    ['Mod+ArrowUp', press('ArrowUp', { ctrlKey: true }), false, true],
    ['', press('Enter', { ctrlKey: true }), false, false],
  ])('%j against %j (mac %s) → %s', (text, event, isMac, expected) => {
    expect(eventMatchesShortcut(event, text, isMac)).toBe(expected);
  });
});

describe('recording', () => {
  it.each<[KeyEventLike, boolean, string | null]>([
    [press('K', { ctrlKey: true, shiftKey: true }), false, 'Mod+Shift+K'],
    [press('k', { metaKey: true }), true, 'Mod+K'],
    [press('k', { ctrlKey: true }), true, 'Ctrl+K'],
    [press('k', { metaKey: true }), false, 'Meta+K'],
    [press('k'), false, null],
    [press('K', { shiftKey: true }), false, null],
    [press('F5'), false, 'F5'],
    [press('F12', { shiftKey: true }), false, 'Shift+F12'],
    [press('Tab'), false, 'Tab'],
    [press('+', { ctrlKey: true }), false, 'Mod+Plus'],
    [press('Enter', { ctrlKey: true, altKey: true }), false, 'Mod+Alt+Enter'],
    [press('Control', { ctrlKey: true }), false, null],
    [press('Shift', { shiftKey: true, ctrlKey: true }), false, null],
    [press('Dead', { altKey: true }), true, null],
    [press('Process', { ctrlKey: true }), false, null],
    [press('Unidentified', { ctrlKey: true }), false, null],
  ])('%j (mac %s) records %j', (event, isMac, expected) => {
    expect(recordShortcut(event, isMac)).toBe(expected);
  });

  it('records what then matches the same press', () => {
    const event = press('l', { ctrlKey: true, altKey: true });
    const text = recordShortcut(event, false) ?? '';
    expect(eventMatchesShortcut(event, text, false)).toBe(true);
  });
});

describe('display', () => {
  it.each<[string, boolean, string]>([
    ['Alt+J / Mod+G', false, 'Alt+J / Ctrl+G'],
    ['Alt+J / Mod+G', true, 'Option+J / Cmd+G'],
    ['Meta+K', false, 'Win+K'],
    ['cmd+k', true, 'Cmd+K'],
    ['control+shift+enter', true, 'Ctrl+Shift+Enter'],
    ['esc', false, 'Esc'],
    ['Ctrl+space', false, 'Ctrl+Space'],
    ['Mod+F12', false, 'Ctrl+F12'],
    ['Tab', false, 'Tab'],
    ['Mod+/', false, 'Ctrl+/'],
    ['', false, ''],
  ])('%j on mac=%s shows %j', (text, isMac, expected) => {
    expect(displayShortcut(text, isMac)).toBe(expected);
  });

  it.each<[string, string, boolean]>([
    ['MacIntel', '', true],
    ['', 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0)', true],
    ['iPad', '', true],
    ['Win32', '', false],
    ['Linux x86_64', '', false],
  ])('platform %j / %j is macOS: %s', (platform, userAgent, expected) => {
    expect(isMacPlatform(platform, userAgent)).toBe(expected);
  });
});

describe('conflicts', () => {
  const defaults = defaultShortcuts();
  it.each<[string, string, Record<string, string>, string | null]>([
    ['closeTab', 'Mod+T', {}, 'newConsole'],
    ['closeTab', ' mod+t ', {}, 'newConsole'],
    ['viewRowDetails', 'Mod+F', {}, null],
    ['viewRowDetails', 'Mod+O', {}, 'searchDatabase'],
    ['executeSql', 'Mod+S', {}, 'saveSql'],
    ['find', 'Mod+Enter', {}, null],
    ['closeTab', '', {}, null],
    ['closeTab', 'Mod+T', { newConsole: '' }, null],
    ['closeTab', 'Mod+K', { newConsole: 'Mod+K' }, 'newConsole'],
    // The first conflicting action in table order wins.
    ['newConsole', 'Mod+C', { searchDatabase: 'Mod+C' }, 'copy'],
    ['findNext', 'Shift+F3', {}, 'findPrevious'],
  ])('%s set to %j with %j conflicts with %s', (actionId, text, overrides, expected) => {
    expect(findShortcutConflict(actionId as never, text, { ...defaults, ...overrides })).toBe(expected);
  });

  it('every default is free of conflicts', () => {
    for (const action of SHORTCUT_ACTIONS) {
      expect(findShortcutConflict(action.id, action.defaultShortcut, defaults), action.id).toBeNull();
    }
  });
});
