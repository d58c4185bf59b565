import { describe, expect, it, vi } from 'vitest';
import { MAIN_VIEW_PAINTED_MARK } from './startupMarks.ts';

async function freshModule() {
  vi.resetModules();
  return import('./afterStart.ts');
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 100));

describe('afterMainViewPainted', () => {
  it('holds work back until the main view has painted, then runs it once', async () => {
    const { afterMainViewPainted, markMainViewPainted } = await freshModule();
    const work = vi.fn();
    afterMainViewPainted(work);
    await settle();
    expect(work).not.toHaveBeenCalled();

    markMainViewPainted();
    await settle();
    expect(work).toHaveBeenCalledTimes(1);
    expect(performance.getEntriesByName(MAIN_VIEW_PAINTED_MARK).length).toBeGreaterThan(0);
  });

  it('runs work asked for after the paint as well', async () => {
    const { afterMainViewPainted, markMainViewPainted } = await freshModule();
    markMainViewPainted();
    const work = vi.fn();
    afterMainViewPainted(work);
    await settle();
    expect(work).toHaveBeenCalledTimes(1);
  });
});
