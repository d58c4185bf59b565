import { describe, expect, it } from 'vitest';
import { fnv1a32, methodId, qualifiedName } from './fnv1a.ts';

describe('fnv1a32', () => {
  it.each([
    ['', 2166136261],
    ['a', 0xe40c292c],
    ['foobar', 0xbf9cf968],
    // UTF-8 bytes C3 A9, not the single UTF-16 unit E9 (which would give 0x6c0b6c44).
    ['é', 0x1e9de8c1],
  ])('hashes %j to %d', (input, expected) => {
    expect(fnv1a32(input)).toBe(expected);
  });

  it.each([
    ['DBService', 'Connect', 0xa8f78c45],
    ['UpdateService', 'GetAppVersion', 0x8d5dd90b],
  ])('gives %s.%s the ID of its qualified name', (service, method, expected) => {
    expect(qualifiedName(service, method)).toBe(`pellory/internal/service.${service}.${method}`);
    expect(methodId(service, method)).toBe(expected);
  });
});
