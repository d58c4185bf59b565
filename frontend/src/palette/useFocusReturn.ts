// Gives the keyboard back to what had it before the palette opened (the editor, a filter
// input), unless what the palette opened took the focus itself.

import { useEffect } from 'react';

export function useFocusReturn(): void {
  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    return () => {
      requestAnimationFrame(() => {
        const now = document.activeElement;
        if (before?.isConnected && (!now || now === document.body)) before.focus({ preventScroll: true });
      });
    };
  }, []);
}
