// A horizontal drag bar between the editor and the results; sizes are the layout store's.

import { useRef, type PointerEvent as ReactPointerEvent } from 'react';

interface ResultsSplitProps {
  /** Height of the whole console area, for turning pixels into shares. */
  container(): HTMLElement | null;
  onResize(editorShare: number): void;
  label: string;
}

const MIN_SHARE = 0.1;
const MAX_SHARE = 0.9;

export function ResultsSplit({ container, onResize, label }: ResultsSplitProps) {
  const dragging = useRef(false);
  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    dragging.current = true;
    event.currentTarget.setPointerCapture(event.pointerId);
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const box = container()?.getBoundingClientRect();
    if (!dragging.current || !box || box.height <= 0) return;
    const share = (event.clientY - box.top) / box.height;
    onResize(Math.min(MAX_SHARE, Math.max(MIN_SHARE, share)));
  };
  const stop = () => {
    dragging.current = false;
  };
  return (
    <div
      className="console-split"
      role="separator"
      aria-orientation="horizontal"
      aria-label={label}
      tabIndex={-1}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={stop}
      onPointerCancel={stop}
    />
  );
}
