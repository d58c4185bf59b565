import { describe, expect, it } from 'vitest';
import { fitSideWidth } from './paneLimits.ts';

describe('fitSideWidth', () => {
  it.each([
    // wanted, total room, expected (min 180, max 420, the other pane needs 1080 and the splitter 1)
    [250, 1600, 250],
    [400, 1301, 220],
    [400, 1200, 180],
    [500, 2000, 420],
    [100, 2000, 180],
    [300, null, 300],
  ])('wants %i in %s px: gets %i', (wanted, total, expected) => {
    expect(fitSideWidth(wanted, 180, 420, total, 1080)).toBe(expected);
  });
});
