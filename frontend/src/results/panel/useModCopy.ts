// Mod+C copies the selected cells of the visible view unless the focus is in a text field or the
// page selection is meant for the native clipboard.

import { useEffect, type RefObject } from 'react';
import { currentPlatformIsMac } from '../../shell/shortcuts/shortcutText.ts';

const EDITABLE = 'input, textarea, select, [contenteditable=""], [contenteditable="true"], [contenteditable="plaintext-only"], [role="textbox"]';

export function isCopyChord(event: KeyboardEvent, isMac: boolean): boolean {
  const mod = isMac ? event.metaKey : event.ctrlKey;
  return mod && !event.altKey && !event.shiftKey && event.key.toLowerCase() === 'c';
}

function focusInTextField(): boolean {
  const active = document.activeElement;
  return active instanceof Element && !!active.closest(EDITABLE);
}

function nativeSelectionActive(): boolean {
  const selection = window.getSelection();
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return false;
  const node = selection.getRangeAt(0).commonAncestorContainer;
  const element = node instanceof Element ? node : node.parentElement;
  return !!element?.closest('[data-native-clipboard]');
}

function isShown(element: HTMLElement): boolean {
  return typeof element.checkVisibility === 'function' ? element.checkVisibility() : element.offsetParent !== null;
}

export function useModCopy(root: RefObject<HTMLElement | null>, copy: () => boolean) {
  useEffect(() => {
    const isMac = currentPlatformIsMac();
    const onKey = (event: KeyboardEvent) => {
      if (!isCopyChord(event, isMac) || event.defaultPrevented) return;
      const element = root.current;
      if (!element || !isShown(element) || focusInTextField() || nativeSelectionActive()) return;
      if (copy()) event.preventDefault();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [root, copy]);
}
