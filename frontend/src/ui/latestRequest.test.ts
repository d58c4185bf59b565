import { describe, expect, it } from 'vitest';
import { createLatestRequestGuard } from './latestRequest.ts';

describe('latest-request guard', () => {
  it('keeps only the newest request of a key current', () => {
    const guard = createLatestRequestGuard();
    const first = guard.begin('count');
    const other = guard.begin('rows');
    const second = guard.begin('count');
    expect([first(), second(), other()]).toEqual([false, true, true]);
    guard.invalidate('count');
    expect(second()).toBe(false);
    expect(other()).toBe(true);
  });
});
