import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { placeTooltip } from './placement.ts';
import './ui.css';

const SHOW_DELAY_MS = 120;
const GAP = 6;
const MARGIN = 8;

interface TooltipProps {
  content: ReactNode;
  children: ReactNode;
  className?: string;
}

/** Wraps its children; shows `content` below them (or above) after a short hover or on focus. */
export function Tooltip({ content, children, className }: TooltipProps) {
  const anchor = useRef<HTMLSpanElement>(null);
  const tip = useRef<HTMLDivElement>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const [visible, setVisible] = useState(false);
  const [position, setPosition] = useState<{ x: number; y: number } | null>(null);

  const show = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = setTimeout(() => setVisible(true), SHOW_DELAY_MS);
  };
  const hide = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
    setVisible(false);
    setPosition(null);
  };

  useEffect(() => () => {
    if (timer.current !== null) clearTimeout(timer.current);
  }, []);

  useLayoutEffect(() => {
    if (!visible || !anchor.current || !tip.current) return;
    const rect = anchor.current.getBoundingClientRect();
    const size = tip.current.getBoundingClientRect();
    setPosition(
      placeTooltip(
        { left: rect.left, top: rect.top, width: rect.width, height: rect.height },
        { width: size.width, height: size.height },
        { width: window.innerWidth, height: window.innerHeight },
        GAP,
        MARGIN,
      ),
    );
  }, [visible, content]);

  const empty = content === null || content === undefined || content === '';
  return (
    <span
      ref={anchor}
      className={`tooltip-anchor${className ? ` ${className}` : ''}`}
      onMouseEnter={show}
      onMouseLeave={hide}
      onFocus={show}
      onBlur={hide}
      onMouseDown={hide}
    >
      {children}
      {visible &&
        !empty &&
        createPortal(
          <div
            ref={tip}
            className="tooltip"
            role="tooltip"
            style={{ left: position?.x ?? 0, top: position?.y ?? 0, visibility: position ? 'visible' : 'hidden' }}
          >
            {content}
          </div>,
          document.body,
        )}
    </span>
  );
}
