// Where floating things (menus, tooltips) go so that they stay inside the window.

export interface Size {
  width: number;
  height: number;
}

/** Moves a box anchored at (x, y) left/up as needed to keep `margin` px inside the viewport. */
export function clampToViewport(x: number, y: number, box: Size, viewport: Size, margin: number): { x: number; y: number } {
  const maxX = viewport.width - box.width - margin;
  const maxY = viewport.height - box.height - margin;
  return { x: Math.max(margin, Math.min(x, maxX)), y: Math.max(margin, Math.min(y, maxY)) };
}

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** Below the anchor, or above when there is no room below; centred and kept inside. */
export function placeTooltip(anchor: Rect, tip: Size, viewport: Size, gap: number, margin: number): { x: number; y: number } {
  const below = anchor.top + anchor.height + gap;
  const y = below + tip.height + margin <= viewport.height ? below : anchor.top - gap - tip.height;
  const x = anchor.left + anchor.width / 2 - tip.width / 2;
  return clampToViewport(x, y, tip, viewport, margin);
}
