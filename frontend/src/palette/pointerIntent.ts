// Hover selects a row only after the pointer really moved inside the list since the last
// keyboard move or result change, so rows sliding under a resting pointer keep the selection.

import { useCallback, useMemo, useRef } from 'react';

export function usePointerIntent() {
  const last = useRef<{ x: number; y: number } | null>(null);
  const anchor = useRef<{ x: number; y: number } | null>(null);
  const moved = useRef(false);

  /** After a keyboard move or new results: the pointer has to move again. */
  const reset = useCallback(() => {
    moved.current = false;
    anchor.current = last.current;
  }, []);

  /** Feed every mouse move in the list; true when hovering may select. */
  const track = useCallback((x: number, y: number): boolean => {
    last.current = { x, y };
    if (moved.current) return true;
    // The first position seen after a reset is where the pointer rests, not a move.
    if (!anchor.current) anchor.current = { x, y };
    else if (anchor.current.x !== x || anchor.current.y !== y) moved.current = true;
    return moved.current;
  }, []);

  return useMemo(() => ({ reset, track }), [reset, track]);
}
