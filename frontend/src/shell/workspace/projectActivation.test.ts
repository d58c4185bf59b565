import { describe, expect, it } from 'vitest';
import { activeAfterClose } from './projectActivation.ts';

describe('activeAfterClose', () => {
  const three = ['a', 'b', 'c'];
  it.each<[string, string[], string[], string | null, string | undefined, string | null]>([
    ['closing the active middle one activates the one moving into its place', three, ['b'], 'b', undefined, 'c'],
    ['closing the active last one activates the new last one', ['a', 'c'], ['c'], 'c', undefined, 'a'],
    ['closing all leaves none', three, three, 'a', undefined, null],
    ['closing another keeps the active one', three, ['a'], 'c', undefined, 'c'],
    ['the requested one wins while it stays open', three, ['a', 'c'], 'a', 'b', 'b'],
    ['a requested one that closed is ignored', three, ['b'], 'b', 'b', 'c'],
    ['closing several from the active one onwards takes the next survivor', ['a', 'b', 'c', 'd'], ['b', 'c'], 'b', undefined, 'd'],
    ['closing everything to the right of the active first one keeps it', three, ['b', 'c'], 'a', 'a', 'a'],
    ['without an active project the last survivor becomes active', three, ['a'], null, undefined, 'c'],
  ])('%s', (_name, before, closed, active, requested, expected) => {
    expect(activeAfterClose(before, new Set(closed), active, requested)).toBe(expected);
  });
});
