// The native window has no title bar: the project strip and the connections pane header stand
// in for it. A press on their empty parts moves the window; a double click toggles maximise.

import type { HostServices } from '../ui/hostServices.ts';

/** The bars that act as the window's title bar. */
export const DRAG_REGION_SELECTOR = '.top-strip, .conn-pane-header';
/** What inside those bars keeps its own meaning. */
const INTERACTIVE_SELECTOR = 'button, a, input, select, textarea, [role="tab"], [role="button"], [contenteditable]';

export type DragAction = 'drag' | 'toggle-maximise' | null;

/** What a primary-button press on `target` should do with the window. */
export function dragActionFor(target: Element | null, button: number, clickCount: number): DragAction {
  if (button !== 0 || !target) return null;
  if (!target.closest(DRAG_REGION_SELECTOR) || target.closest(INTERACTIVE_SELECTOR)) return null;
  return clickCount >= 2 ? 'toggle-maximise' : 'drag';
}

export function installWindowDrag(host: Pick<HostServices, 'startWindowDrag' | 'toggleMaximise'>): () => void {
  const onMouseDown = (event: MouseEvent) => {
    const action = dragActionFor(event.target instanceof Element ? event.target : null, event.button, event.detail);
    if (action === 'drag') {
      event.preventDefault(); // no text selection while moving
      void host.startWindowDrag().catch((error: unknown) => console.error('Failed to move the window', error));
    } else if (action === 'toggle-maximise') {
      void host.toggleMaximise().catch((error: unknown) => console.error('Failed to maximise the window', error));
    }
  };
  document.addEventListener('mousedown', onMouseDown);
  return () => document.removeEventListener('mousedown', onMouseDown);
}
