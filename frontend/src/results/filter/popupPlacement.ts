// Where the WHERE bar's popup and its full-text bubble go.

interface RectLike {
  left: number;
  top: number;
  width: number;
  height: number;
  right: number;
  bottom: number;
}

interface Size {
  width: number;
  height: number;
}

const MIN_WIDTH = 280;
const EDGE = 8;
const GAP_BELOW = 2;

/** Under the field at its left edge and width (at least 280 px), kept 8 px inside the window. */
export function popupBox(anchor: RectLike, window: Size): { left: number; top: number; width: number } {
  const width = Math.min(Math.max(MIN_WIDTH, anchor.width), window.width - 2 * EDGE);
  const left = Math.max(EDGE, Math.min(anchor.left, window.width - width - EDGE));
  return { left, top: anchor.bottom + GAP_BELOW, width };
}

export interface BubbleBox {
  side: 'left' | 'right';
  left: number;
  top: number;
  width: number;
  arrowTop: number;
}

const BUBBLE_GAP = 10;
const ROOM_MARGIN = 18;

/** Beside the list: right when there are 280 px or more room than on the left, else left. */
export function bubbleBox(list: RectLike, entry: RectLike, window: Size): BubbleBox {
  const roomRight = window.width - list.right - ROOM_MARGIN;
  const roomLeft = list.left - ROOM_MARGIN;
  const side = roomRight >= MIN_WIDTH || roomRight > roomLeft ? 'right' : 'left';
  const width = Math.max(MIN_WIDTH, Math.min(560, side === 'right' ? roomRight : roomLeft));
  const left = side === 'right' ? list.right + BUBBLE_GAP : list.left - BUBBLE_GAP - width;
  const top = Math.min(Math.max(entry.top, EDGE), window.height - 120);
  return { side, left, top, width, arrowTop: Math.min(24, Math.max(12, entry.height / 2)) };
}
