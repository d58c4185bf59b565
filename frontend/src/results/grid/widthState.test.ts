import { describe, expect, it } from 'vitest';
import { nextWidths } from './useColumnWidths.ts';

const key = (name: string, i: number) => `${name}\u0000${i}`;

describe('width upkeep on a new result', () => {
  it('widths never shrink on their own, user sizes stay, vanished keys go', () => {
    const previous = { widths: { [key('a', 0)]: 300, [key('b', 1)]: 70, [key('gone', 2)]: 99 }, userSized: new Set([key('b', 1), key('gone', 2)]) };
    const next = nextWidths(previous, ['a', 'b', 'c'], [['x', 'y'.repeat(40), 'z']], 'standard');
    expect(next.widths).toEqual({ [key('a', 0)]: 300, [key('b', 1)]: 70, [key('c', 2)]: 91 });
    expect([...next.userSized]).toEqual([key('b', 1)]);
  });

  it('a column grows when the new data needs more room', () => {
    const next = nextWidths({ widths: { [key('a', 0)]: 91 }, userSized: new Set() }, ['a'], [['x'.repeat(20)]], 'standard');
    expect(next.widths[key('a', 0)]).toBe(20 * 8 + 36);
  });
});
