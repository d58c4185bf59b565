// Hover selects a row only after the pointer really moved inside the list since the last
// keyboard move or result change, so rows sliding under a resting pointer keep the selection.

import { useState } from 'react';

export class PointerIntent {
  private last: { x: number; y: number } | null = null;
  private anchor: { x: number; y: number } | null = null;
  private moved = false;

  /** After a keyboard move or new results: the pointer has to move again. */
  reset(): void {
    this.moved = false;
    this.anchor = this.last;
  }

  /** Feed every mouse move in the list; true when hovering may select. */
  track(x: number, y: number): boolean {
    this.last = { x, y };
    if (this.moved) return true;
    // The first position seen after a reset is where the pointer rests, not a move.
    if (!this.anchor) this.anchor = { x, y };
    else if (this.anchor.x !== x || this.anchor.y !== y) this.moved = true;
    return this.moved;
  }
}

export function usePointerIntent(): PointerIntent {
  const [intent] = useState(() => new PointerIntent());
  return intent;
}
