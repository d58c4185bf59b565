// A menu that opens above its trigger and closes on a press outside both, or on Escape.

import { useLayoutEffect, useRef, useState, type CSSProperties } from 'react';

const MIN_ROOM = 120;

export function usePopover(onClose?: () => void) {
  const [open, setOpen] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const [style, setStyle] = useState<CSSProperties>({});
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  const close = () => {
    setOpen(false);
    closeRef.current?.();
  };

  /** Bottom edge 4 px above the trigger; `leftShift` moves the left edge relative to the trigger. */
  const openAbove = (place: (rect: DOMRect) => number) => {
    const rect = trigger.current?.getBoundingClientRect();
    if (!rect) return;
    const left = Math.max(8, place(rect));
    const roomAbove = rect.top - 20;
    // A panel near the top of the window has no room above: open below instead.
    setStyle(
      roomAbove >= MIN_ROOM
        ? { position: 'fixed', left, bottom: window.innerHeight - rect.top + 4, maxHeight: Math.min(350, roomAbove) }
        : { position: 'fixed', left, top: rect.bottom + 4, maxHeight: Math.min(350, window.innerHeight - rect.bottom - 20) },
    );
    setOpen(true);
  };

  useLayoutEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      const target = event.target as Node;
      if (menu.current?.contains(target) || trigger.current?.contains(target)) return;
      close();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    document.addEventListener('mousedown', onPress);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPress);
      document.removeEventListener('keydown', onKey);
    };
    // close only reads refs and state setters
  }, [open]);

  return { open, trigger, menu, style, openAbove, close };
}
