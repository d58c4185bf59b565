import { describe, expect, it } from 'vitest';
import type { ResultTab } from '../../shell/workspace/workspaceTab.ts';
import { closeAllResultTabs, closeOtherResultTabs, closeResultTab, MAX_RESULT_TABS, newResultTabId, nextResultTabName, withResultTab } from './resultTabs.ts';

const tabs = (...names: string[]): ResultTab[] => names.map((name, index) => ({ id: `r${index}`, name }));

describe('result tab names', () => {
  it.each<[string[], string]>([
    [[], 'Result 1'],
    [['Result 1'], 'Result 2'],
    [['Result 1', 'Result 3'], 'Result 4'],
    [['result 7', ' RESULT  2 '], 'Result 8'],
    [['Result', 'Result x', 'My Result 9', 'Result 2b'], 'Result 1'],
    [['Result 10', 'Result 9'], 'Result 11'],
  ])('after %j comes %s', (names, expected) => {
    expect(nextResultTabName(tabs(...names))).toBe(expected);
  });

  it('ids carry the creation time and never repeat within a millisecond', () => {
    expect(newResultTabId([], 1700)).toBe('subresult-1700');
    expect(newResultTabId([{ id: 'subresult-1700' }], 1700)).toBe('subresult-1700-1');
  });
});

describe('the ten newest result tabs stay', () => {
  it.each([1, 9, 10, 11, 15])('appending to %i tabs keeps the newest ones in order', (count) => {
    const before = Array.from({ length: count }, (_, index) => ({ id: `r${index}`, name: `Result ${index + 1}` }));
    const added = { id: 'new', name: 'Result new' };
    const after = withResultTab(before, added);
    expect(after).toHaveLength(Math.min(count + 1, MAX_RESULT_TABS));
    expect(after[after.length - 1]).toBe(added);
    expect(after.slice(0, -1)).toStrictEqual(before.slice(before.length - (after.length - 1)));
  });
});

describe('closing result tabs', () => {
  const three = tabs('Result 1', 'Result 2', 'Result 3');
  it.each<[string, string, string | undefined, string[], string | undefined]>([
    ['the active middle one: its successor', 'r1', 'r1', ['r0', 'r2'], 'r2'],
    ['the active last one: the new last', 'r2', 'r2', ['r0', 'r1'], 'r1'],
    ['an inactive one: the active stays', 'r0', 'r2', ['r1', 'r2'], 'r2'],
    ['an unknown id: nothing changes', 'zz', 'r1', ['r0', 'r1', 'r2'], 'r1'],
  ])('%s', (_, closing, active, remaining, nextActive) => {
    const after = closeResultTab(three, active, closing);
    expect(after.tabs.map((tab) => tab.id)).toStrictEqual(remaining);
    expect(after.activeId).toBe(nextActive);
    expect(after.removedIds).toStrictEqual(three.some((tab) => tab.id === closing) ? [closing] : []);
  });

  it('closing the only tab leaves none active', () => {
    expect(closeResultTab(tabs('Result 1'), 'r0', 'r0')).toStrictEqual({ tabs: [], activeId: undefined, removedIds: ['r0'] });
  });

  it('close others keeps the one and activates it; close all leaves nothing', () => {
    expect(closeOtherResultTabs(three, 'r1')).toStrictEqual({ tabs: [three[1]], activeId: 'r1', removedIds: ['r0', 'r2'] });
    expect(closeAllResultTabs(three)).toStrictEqual({ tabs: [], activeId: undefined, removedIds: ['r0', 'r1', 'r2'] });
  });
});
