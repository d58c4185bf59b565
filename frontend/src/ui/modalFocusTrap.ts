// Keeps Tab and Shift+Tab inside the topmost modal dialog, so a keyboard user never tabs into the
// page behind it. One listener for every dialog that marks itself aria-modal; it listens late
// (bubbling, at the document) so a field that uses Tab itself, such as an editor that indents or a
// list that moves its choice, keeps it.

const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[contenteditable="true"]',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

function topmostModal(root: Document): HTMLElement | null {
  const modals = root.querySelectorAll<HTMLElement>('[aria-modal="true"]');
  return modals[modals.length - 1] ?? null;
}

function focusableIn(modal: HTMLElement): HTMLElement[] {
  return Array.from(modal.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(
    (element) => !element.closest('[inert], [hidden]') && element.getClientRects().length > 0,
  );
}

/** Where Tab (or Shift+Tab) should go from `active`, or null to let the browser move on. */
export function nextTrappedFocus(modal: HTMLElement, active: Element | null, backwards: boolean): HTMLElement | null {
  const items = focusableIn(modal);
  const first = items[0];
  const last = items[items.length - 1];
  if (!first || !last) return modal;
  if (!active || !modal.contains(active)) return backwards ? last : first;
  if (!backwards && active === last) return first;
  if (backwards && (active === first || active === modal)) return last;
  return null;
}

export function installModalFocusTrap(root: Document = document): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Tab' || event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey) return;
    const modal = topmostModal(root);
    if (!modal) return;
    const target = nextTrappedFocus(modal, root.activeElement, event.shiftKey);
    if (!target) return;
    event.preventDefault();
    if (target === modal && !modal.hasAttribute('tabindex')) modal.tabIndex = -1;
    target.focus();
  };
  root.addEventListener('keydown', onKeyDown);
  return () => root.removeEventListener('keydown', onKeyDown);
}
