import { describe, expect, it } from 'vitest';
import { measurementSignature, WidthCache } from './widthCache.ts';

const entry = (structure: string, measurement = measurementSignature('standard')) => ({
  structureSignature: structure,
  measurementSignature: measurement,
  widthsByColumnKey: { a: 100 },
  userSizedColumnKeys: [],
});

describe('width cache', () => {
  it('drops the least recently used view beyond its limit; a read counts as use', () => {
    const cache = new WidthCache(3);
    cache.write('v1', entry('s'));
    cache.write('v2', entry('s'));
    cache.write('v3', entry('s'));
    expect(cache.read('v1', 's', measurementSignature('standard'))).not.toBeNull();
    cache.write('v4', entry('s'));
    expect([cache.has('v1'), cache.has('v2'), cache.has('v3'), cache.has('v4')]).toEqual([true, false, true, true]);
  });

  it.each([
    ['another structure', 't', measurementSignature('standard')],
    ['another density', 's', measurementSignature('compact')],
  ])('an entry of %s is not used and is deleted', (_, structure, measurement) => {
    const cache = new WidthCache();
    cache.write('v', entry('s'));
    expect(cache.read('v', structure, measurement)).toBeNull();
    expect(cache.has('v')).toBe(false);
  });

  it('the density signature is the JSON array of the density and null', () => {
    expect(measurementSignature('comfortable')).toBe('["comfortable",null]');
  });
});
