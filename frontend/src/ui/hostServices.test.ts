import { describe, expect, it, vi } from 'vitest';
import type { EnvInfo, HostOp } from '../bridge/client.ts';
import { createHostServices, type HostCall, type HostServices } from './hostServices.ts';
import { joinPath, usePathPromptStore } from './pathPrompt.ts';

interface Recorded {
  op: HostOp;
  args: unknown[];
}

function servicesFor(env: EnvInfo | Error) {
  const calls: Recorded[] = [];
  const answers: Partial<Record<HostOp, unknown>> = {
    'window.isMaximised': true,
    'dialog.openFile': '/picked/in/native.sql',
    'dialog.saveFile': '/picked/out.csv',
  };
  const host = (async (op: HostOp, ...args: unknown[]) => {
    if (op === 'env.info') {
      if (env instanceof Error) throw env;
      return env;
    }
    calls.push({ op, args });
    return answers[op] ?? null;
  }) as HostCall;
  const prompts: { kind: string; initialPath: string; title?: string }[] = [];
  const opened: string[] = [];
  const services = createHostServices({
    host,
    promptPath: async (kind, initialPath, title) => {
      prompts.push(title === undefined ? { kind, initialPath } : { kind, initialPath, title });
      return '/typed/by/user';
    },
    openWindow: (url) => opened.push(url),
  });
  return { services, calls, prompts, opened };
}

const native: EnvInfo = { os: 'linux', arch: 'x64', mode: 'native', homeDir: '/home/ann' };
const browser: EnvInfo = { os: 'linux', arch: 'x64', mode: 'browser', homeDir: '/home/ann' };

type Step = (s: HostServices) => Promise<unknown>;

describe('host services', () => {
  it.each<[string, Step, HostOp, unknown[], unknown]>([
    ['show', (s) => s.showWindow(), 'window.show', [], undefined],
    ['colour', (s) => s.setBackgroundColour(15, 20, 25, 255), 'window.setBackgroundColour', [15, 20, 25, 255], undefined],
    ['maximised', (s) => s.isMaximised(), 'window.isMaximised', [], true],
    ['open dialog', (s) => s.openFile({ title: 'Import' }), 'dialog.openFile', [{ title: 'Import' }], '/picked/in/native.sql'],
    ['save dialog', (s) => s.saveFile({ defaultName: 'a.csv' }), 'dialog.saveFile', [{ defaultName: 'a.csv' }], '/picked/out.csv'],
    ['open URL', (s) => s.openUrl('https://example.org/'), 'browser.open', ['https://example.org/'], undefined],
  ])('native window: %s goes to the shell', async (_name, step, op, args, result) => {
    const { services, calls } = servicesFor(native);
    const value = await step(services);
    expect(calls).toStrictEqual([{ op, args }]);
    if (result !== undefined) expect(value).toStrictEqual(result);
  });

  it.each<[string, Step, unknown]>([
    ['show', (s) => s.showWindow(), undefined],
    ['focus', (s) => s.focusWindow(), undefined],
    ['minimise', (s) => s.minimise(), undefined],
    ['close', (s) => s.closeWindow(), undefined],
    ['maximised', (s) => s.isMaximised(), false],
  ])('browser tab: window operation %s does nothing', async (_name, step, result) => {
    const { services, calls } = servicesFor(browser);
    expect(await step(services)).toBe(result);
    expect(calls).toStrictEqual([]);
  });

  it('browser tab: opens URLs in a new tab', async () => {
    const { services, calls, opened } = servicesFor(browser);
    await services.openUrl('https://example.org/');
    expect(opened).toStrictEqual(['https://example.org/']);
    expect(calls).toStrictEqual([]);
  });

  it.each<[string, EnvInfo | Error, Step, { kind: string; initialPath: string; title?: string }]>([
    ['save prefilled with home and name', browser, (s) => s.saveFile({ defaultName: 'dump.sql' }), { kind: 'save', initialPath: '/home/ann/dump.sql' }],
    ['open prefilled with home', browser, (s) => s.openFile({ title: 'Import SQL' }), { kind: 'open', initialPath: '/home/ann/', title: 'Import SQL' }],
    ['open with a default path', browser, (s) => s.openFile({ defaultPath: '/tmp/x.sql' }), { kind: 'open', initialPath: '/tmp/x.sql' }],
    [
      'Windows home uses backslashes',
      { ...browser, os: 'windows', homeDir: 'C:\\Users\\ann' },
      (s) => s.saveFile({ defaultName: 'r.json' }),
      { kind: 'save', initialPath: 'C:\\Users\\ann\\r.json' },
    ],
    ['unknown environment still asks in the page', new Error('down'), (s) => s.saveFile({ defaultName: 'a' }), { kind: 'save', initialPath: 'a' }],
  ])('browser tab: %s', async (_name, env, step, prompt) => {
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { services, prompts, calls } = servicesFor(env);
    expect(await step(services)).toBe('/typed/by/user');
    expect(prompts).toStrictEqual([prompt]);
    expect(calls).toStrictEqual([]);
    quiet.mockRestore();
  });

  it('asks the shell for window operations when the environment is unknown', async () => {
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { services, calls } = servicesFor(new Error('no answer'));
    await services.showWindow();
    expect(calls).toStrictEqual([{ op: 'window.show', args: [] }]);
    quiet.mockRestore();
  });
});

describe('path prompt queue', () => {
  it('answers requests first in, first out', async () => {
    const store = usePathPromptStore.getState();
    const first = store.request('save', '/home/a.sql');
    const second = store.request('open', '/home/', 'Pick');
    const [a, b] = usePathPromptStore.getState().queue;
    expect(a).toMatchObject({ kind: 'save', initialPath: '/home/a.sql' });
    expect(b).toMatchObject({ kind: 'open', initialPath: '/home/', title: 'Pick' });

    store.answer(a!.id, '/home/b.sql');
    expect(usePathPromptStore.getState().queue[0]?.id).toBe(b!.id);
    store.answer(b!.id, '');
    await expect(first).resolves.toBe('/home/b.sql');
    await expect(second).resolves.toBe('');
    expect(usePathPromptStore.getState().queue).toStrictEqual([]);
  });

  it.each([
    ['/home/ann', 'x.sql', false, '/home/ann/x.sql'],
    ['/', 'x.sql', false, '/x.sql'],
    ['C:\\Users\\ann\\', 'x.sql', true, 'C:\\Users\\ann\\x.sql'],
    ['', 'x.sql', false, 'x.sql'],
  ])('joins %j and %j', (folder, name, windows, expected) => {
    expect(joinPath(folder, name, windows)).toBe(expected);
  });
});
