import { useRef, type PointerEvent as ReactPointerEvent } from 'react';

interface SplitterProps {
  /** Current width of the pane before the handle, in px. */
  size: number;
  min: number;
  /** Largest width given the room the pane after the handle needs. */
  max(): number;
  onResize(size: number): void;
  label: string;
}

/** A vertical drag handle between two panes. */
export function Splitter({ size, min, max, onResize, label }: SplitterProps) {
  const start = useRef<{ x: number; size: number } | null>(null);
  const clamp = (value: number) => Math.round(Math.max(min, Math.min(value, Math.max(min, max()))));

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    start.current = { x: event.clientX, size };
    event.currentTarget.setPointerCapture(event.pointerId);
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (!start.current) return;
    onResize(clamp(start.current.size + event.clientX - start.current.x));
  };
  const onPointerUp = () => {
    start.current = null;
  };

  return (
    <div
      className="splitter"
      role="separator"
      aria-orientation="vertical"
      aria-label={label}
      aria-valuenow={size}
      tabIndex={-1}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={onPointerUp}
    />
  );
}

export function pxValue(size: string, fallback: number): number {
  const match = /^(\d+(?:\.\d+)?)px$/.exec(size);
  return match ? Number(match[1]) : fallback;
}
