import { describe, expect, it } from 'vitest';
import { LAYOUT_PREFIX, layoutStorageKey, RESULT_TAB_LAYOUT_LIMIT, syncColumnLayout, type StorageLike } from './columnLayout.ts';

function memory(initial: Record<string, string> = {}): StorageLike & { data: Record<string, string> } {
  const data = { ...initial };
  return { data, getItem: (k) => data[k] ?? null, setItem: (k, v) => void (data[k] = v), removeItem: (k) => void delete data[k] };
}

const keys = ['id\u00000', 'name\u00001', 'age\u00002'];
const signature = keys.join('\u0000');

describe('stored column layout', () => {
  it('uses the view id, U+0001 and the joined column keys as the storage key', () => {
    expect(layoutStorageKey('tab-1', keys)).toBe('pellory-data-grid-column-layout:tab-1\u0001' + signature);
  });

  it.each([
    ['a valid record', { version: 3, columnSignature: signature, order: ['age\u00002', 'id\u00000'] }, ['age\u00002', 'id\u00000', 'name\u00001']],
    ['version 2', { version: 2, columnSignature: signature, order: ['age\u00002'] }, keys],
    ['another column set', { version: 3, columnSignature: 'x', order: ['age\u00002'] }, keys],
    ['an order that is not a list', { version: 3, columnSignature: signature, order: 'age' }, keys],
    ['non-text and vanished entries', { version: 3, columnSignature: signature, order: [1, 'gone', 'name\u00001'] }, ['name\u00001', 'id\u00000', 'age\u00002']],
  ])('%s', (_, stored, expected) => {
    const storage = memory({ [layoutStorageKey('v', keys)]: JSON.stringify(stored) });
    expect(syncColumnLayout('v', keys, storage)).toEqual(expected);
    expect(JSON.parse(storage.data[layoutStorageKey('v', keys)]!)).toEqual({ version: 3, columnSignature: signature, order: expected });
  });

  it('ignores text that does not parse and storage that throws', () => {
    expect(syncColumnLayout('v', keys, memory({ [layoutStorageKey('v', keys)]: '{' }))).toEqual(keys);
    const broken: StorageLike = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('full');
      },
    };
    expect(syncColumnLayout('v', keys, broken)).toEqual(keys);
  });
});

describe('layout record upkeep', () => {
  it('keeps the newest console result records and every table record', () => {
    const storage = memory();
    syncColumnLayout('table-p-db-users', keys, storage);
    for (let i = 0; i < RESULT_TAB_LAYOUT_LIMIT + 5; i++) syncColumnLayout(`subresult-${i}`, keys, storage);
    const stored = Object.keys(storage.data).filter((k) => k.startsWith(LAYOUT_PREFIX));
    expect(stored).toContain(layoutStorageKey('table-p-db-users', keys));
    expect(stored.filter((k) => k.includes('subresult-'))).toHaveLength(RESULT_TAB_LAYOUT_LIMIT);
    expect(stored).not.toContain(layoutStorageKey('subresult-4', keys));
    expect(stored).toContain(layoutStorageKey('subresult-5', keys));
  });
});
