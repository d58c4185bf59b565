import { describe, expect, it } from 'vitest';
import type { EnvInfo } from '../../bridge/client.ts';
import { WINDOW_SHOWN_MARK } from '../startupMarks.ts';
import { createWindowShower, syncWindowBackground, type ThemeHost } from './themeSync.ts';

function fakeHost(env: EnvInfo | null | Error) {
  const calls: string[] = [];
  const host: ThemeHost = {
    env: async () => {
      if (env instanceof Error) throw env;
      return env;
    },
    setBackgroundColour: async (r, g, b, a) => {
      calls.push(`colour ${r},${g},${b},${a}`);
    },
    showWindow: async () => {
      calls.push('show');
    },
    focusWindow: async () => {
      calls.push('focus');
    },
    saveAppearance: async (appearance) => {
      calls.push(`save ${appearance}`);
    },
  };
  return { host, calls };
}

const native: EnvInfo = { os: 'windows', arch: 'x64', mode: 'native', homeDir: 'C:\\Users\\me' };
const browser: EnvInfo = { ...native, os: 'linux', mode: 'browser' };
// Outside a browser there is no computed style, so the palette's boot colour stands in.
const noDocument = {} as Document;

describe('window background', () => {
  it.each<[Parameters<typeof syncWindowBackground>[2], 'light' | 'dark', string]>([
    ['pearl', 'dark', 'colour 15,20,25,255'],
    ['jetbrains', 'light', 'colour 248,249,251,255'],
    ['vscode', 'dark', 'colour 30,30,30,255'],
    [null, 'light', 'colour 250,250,250,255'],
  ])('%s %s paints %s inside the host', async (palette, appearance, expected) => {
    const { host, calls } = fakeHost(native);
    await syncWindowBackground(host, noDocument, palette, appearance);
    expect(calls).toStrictEqual([expected]);
  });

  it.each([
    ['a browser tab', browser],
    ['no host environment', null],
    ['a failing host query', new Error('gone')],
  ] as const)('makes no host call in %s', async (_name, env) => {
    const { host, calls } = fakeHost(env);
    await syncWindowBackground(host, noDocument, 'zinc', 'dark');
    expect(calls).toStrictEqual([]);
  });
});

describe('first show of the window', () => {
  it('paints, shows and focuses once, in that order, however often it is asked', async () => {
    const { host, calls } = fakeHost(native);
    const show = createWindowShower(host, noDocument);
    await Promise.all([show({ themeMode: 'system', themePalette: 'jetbrains' }, true), show({ themeMode: 'light', themePalette: 'zinc' })]);
    await show({ themeMode: 'light', themePalette: 'zinc' });
    expect(calls).toStrictEqual(['colour 30,31,34,255', 'show', 'focus']);
  });

  it('does nothing outside the host', async () => {
    const { host, calls } = fakeHost(browser);
    await createWindowShower(host, noDocument)({ themeMode: 'dark', themePalette: 'pearl' });
    expect(calls).toStrictEqual([]);
  });

  it.each([
    ['inside the host', native, ['show', 'focus (marked)', 'marks: 1']],
    ['in a browser tab', browser, ['marks: 1']],
  ] as const)('marks the window shown once %s, before focusing it', async (_name, env, expected) => {
    performance.clearMarks(WINDOW_SHOWN_MARK);
    const marks = () => performance.getEntriesByName(WINDOW_SHOWN_MARK).length;
    const { host, calls } = fakeHost(env);
    host.showWindow = async () => void calls.push(marks() === 0 ? 'show' : 'show (marked)');
    host.focusWindow = async () => void calls.push(marks() === 1 ? 'focus (marked)' : 'focus');
    const show = createWindowShower(host, noDocument);
    await show({ themeMode: 'light', themePalette: 'zinc' });
    await show({ themeMode: 'light', themePalette: 'zinc' });
    calls.push(`marks: ${marks()}`);
    expect(calls.filter((call) => !call.startsWith('colour'))).toStrictEqual(expected);
  });

  it('swallows a refusing window', async () => {
    const { host, calls } = fakeHost(native);
    host.showWindow = async () => {
      throw new Error('no window');
    };
    await expect(createWindowShower(host, noDocument)({ themeMode: 'light', themePalette: 'idea' })).resolves.toBeUndefined();
    expect(calls).toStrictEqual(['colour 250,250,250,255']);
  });
});
