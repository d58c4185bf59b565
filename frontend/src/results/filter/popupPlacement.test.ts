import { describe, expect, it } from 'vitest';
import { bubbleBox, popupBox } from './popupPlacement.ts';

const rect = (left: number, top: number, width: number, height: number) => ({ left, top, width, height, right: left + width, bottom: top + height });
const window = { width: 1200, height: 800 };

describe('WHERE popup placement', () => {
  it.each([
    [rect(100, 40, 600, 30), { left: 100, top: 72, width: 600 }],
    [rect(100, 40, 120, 30), { left: 100, top: 72, width: 280 }],
    [rect(1000, 40, 120, 30), { left: 912, top: 72, width: 280 }],
  ])('popup under %j', (anchor, box) => expect(popupBox(anchor, window)).toStrictEqual(box));

  it.each([
    ['room on the right', rect(100, 100, 400, 300), rect(100, 150, 400, 28), { side: 'right', left: 510, top: 150, width: 560, arrowTop: 14 }],
    ['little room right, more left', rect(700, 100, 400, 300), rect(700, 790, 400, 40), { side: 'left', left: 130, top: 680, width: 560, arrowTop: 20 }],
    ['tight on both sides', rect(200, 100, 760, 300), rect(200, 2, 760, 16), { side: 'right', left: 970, top: 8, width: 280, arrowTop: 12 }],
  ])('bubble with %s', (_, list, entry, box) => expect(bubbleBox(list, entry, window)).toStrictEqual(box));
});
