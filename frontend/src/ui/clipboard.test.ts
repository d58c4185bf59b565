import { describe, expect, it } from 'vitest';
import {
  CLIPBOARD_COPY_FAILED,
  CLIPBOARD_COPY_UNAVAILABLE,
  CLIPBOARD_READ_UNAVAILABLE,
  readClipboardText,
  writeClipboardText,
  type ClipboardDeps,
} from './clipboard.ts';

type Layer = 'host' | 'web' | 'field';
type Outcome = 'ok' | 'fails' | 'absent';

function setup(outcomes: Record<Layer, Outcome>) {
  const written: { layer: Layer; text: string }[] = [];
  const tried: Layer[] = [];
  const deps: ClipboardDeps = {
    hostWrite: async (text) => {
      tried.push('host');
      if (outcomes.host !== 'ok') throw new Error('clipboard.write is not available in browser mode');
      written.push({ layer: 'host', text });
    },
    hostRead: async () => {
      tried.push('host');
      if (outcomes.host !== 'ok') throw new Error('clipboard.read is not available in browser mode');
      return 'from host';
    },
    webClipboard: () =>
      outcomes.web === 'absent'
        ? undefined
        : {
            writeText: async (text: string) => {
              tried.push('web');
              if (outcomes.web === 'fails') throw new DOMException('denied', 'NotAllowedError');
              written.push({ layer: 'web', text });
            },
            readText: async () => {
              tried.push('web');
              if (outcomes.web === 'fails') throw new DOMException('denied', 'NotAllowedError');
              return 'from web';
            },
          },
    textFieldCopy:
      outcomes.field === 'absent'
        ? undefined
        : (text) => {
            tried.push('field');
            if (outcomes.field === 'ok') written.push({ layer: 'field', text });
            return outcomes.field === 'ok';
          },
  };
  return { deps, written, tried };
}

describe('writeClipboardText', () => {
  it.each([
    { host: 'ok', web: 'ok', field: 'ok', layer: 'host', tried: ['host'] },
    { host: 'fails', web: 'ok', field: 'ok', layer: 'web', tried: ['host', 'web'] },
    { host: 'fails', web: 'fails', field: 'ok', layer: 'field', tried: ['host', 'web', 'field'] },
    { host: 'fails', web: 'absent', field: 'ok', layer: 'field', tried: ['host', 'field'] },
  ] as const)('host $host, web view $web, text field $field: lands through $layer', async ({ layer, tried: order, ...outcomes }) => {
    const { deps, written, tried } = setup(outcomes);
    await writeClipboardText('SELECT 1;\n', deps);
    expect(written).toStrictEqual([{ layer, text: 'SELECT 1;\n' }]);
    expect(tried).toStrictEqual(order);
  });

  it.each([
    { field: 'fails', message: CLIPBOARD_COPY_FAILED },
    { field: 'absent', message: CLIPBOARD_COPY_UNAVAILABLE },
  ] as const)('rejects with "$message" when every way fails (text field $field)', async ({ field, message }) => {
    const { deps, written } = setup({ host: 'fails', web: 'fails', field });
    await expect(writeClipboardText('x', deps)).rejects.toThrow(message);
    expect(written).toStrictEqual([]);
  });
});

describe('readClipboardText', () => {
  it.each([
    { host: 'ok', web: 'ok', text: 'from host' },
    { host: 'fails', web: 'ok', text: 'from web' },
  ] as const)('host $host, web view $web: reads "$text"', async ({ host, web, text }) => {
    const { deps } = setup({ host, web, field: 'ok' });
    await expect(readClipboardText(deps)).resolves.toBe(text);
  });

  it.each(['fails', 'absent'] as const)('rejects when the host fails and the web view %s', async (web) => {
    const { deps } = setup({ host: 'fails', web, field: 'ok' });
    await expect(readClipboardText(deps)).rejects.toThrow(CLIPBOARD_READ_UNAVAILABLE);
  });
});
