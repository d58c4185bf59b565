// Side panes give way when the room shrinks, so the pane beside them keeps its minimum.

/** What a splitter takes from the row besides the panes (5px wide, -2px margins). */
export const SPLITTER_NET_PX = 1;

import { useEffect, useState, type RefObject } from 'react';

/** The width a side pane gets: its wish within [min, max], less whatever the other pane needs. */
export function fitSideWidth(wanted: number, min: number, max: number, total: number | null, otherMin: number): number {
  const room = total === null ? max : total - otherMin - SPLITTER_NET_PX;
  return Math.round(Math.max(min, Math.min(wanted, max, room)));
}

export function useWindowWidth(): number {
  const [width, setWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const onResize = () => setWidth(window.innerWidth);
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return width;
}

/** The element's width, following its resizes; null until measured. */
export function useElementWidth(ref: RefObject<HTMLElement | null>): number | null {
  const [width, setWidth] = useState<number | null>(null);
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    setWidth(element.getBoundingClientRect().width);
    const observer = new ResizeObserver(() => setWidth(element.getBoundingClientRect().width));
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref]);
  return width;
}
