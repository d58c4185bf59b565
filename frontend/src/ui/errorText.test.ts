import { beforeAll, describe, expect, it } from 'vitest';
import { BridgeError, CancelError } from '../bridge/client.ts';
import { initI18n } from '../i18n/index.ts';
import { errorText } from './errorText.ts';

beforeAll(async () => {
  await initI18n('en');
});

describe('errorText', () => {
  it.each([
    ['an Error', new Error('disk full'), 'disk full'],
    ['a subclass of Error', new TypeError('bad argument'), 'bad argument'],
    ['a thrown string', 'connection refused', 'connection refused'],
    ['an Error without message', new Error(''), 'Unknown error'],
    ['an empty string', '', 'Unknown error'],
    ['an object', { message: 'not an Error' }, 'Unknown error'],
    ['undefined', undefined, 'Unknown error'],
    ['null', null, 'Unknown error'],
    ['a number', 42, 'Unknown error'],
  ])('shows %s', (_name, error, shown) => {
    expect(errorText(error)).toBe(shown);
  });

  it('keeps the message of bridge failures and cancellations', () => {
    const cancelled = new CancelError('manual-stop');
    expect(errorText(cancelled)).toBe(cancelled.message);
    const failed = new BridgeError('Access denied', 'RuntimeError');
    expect(errorText(failed)).toBe('Access denied');
  });

  it('takes the caller fallback only when there is no message', () => {
    expect(errorText(undefined, 'Test failed')).toBe('Test failed');
    expect(errorText(new Error(''), 'Test failed')).toBe('Test failed');
    expect(errorText(new Error('timeout'), 'Test failed')).toBe('timeout');
    expect(errorText(null, '')).toBe('');
  });
});
