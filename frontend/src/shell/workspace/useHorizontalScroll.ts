import { useCallback, useEffect, useRef, useState } from 'react';

const EDGE_TOLERANCE_PX = 2;

/**
 * A horizontally scrolling strip: the wheel scrolls it sideways while it overflows, and
 * the returned class names mark hidden content on either side.
 */
export function useHorizontalScroll<T extends HTMLElement>(activeKey: string | null) {
  const ref = useRef<T>(null);
  const [marks, setMarks] = useState({ left: false, right: false });

  const measure = useCallback(() => {
    const el = ref.current;
    if (!el) return;
    const left = el.scrollLeft > EDGE_TOLERANCE_PX;
    const right = el.scrollLeft + el.clientWidth < el.scrollWidth - EDGE_TOLERANCE_PX;
    setMarks((prev) => (prev.left === left && prev.right === right ? prev : { left, right }));
  }, []);

  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const onWheel = (event: WheelEvent) => {
      if (el.scrollWidth <= el.clientWidth) return;
      const delta = Math.abs(event.deltaX) > Math.abs(event.deltaY) ? event.deltaX : event.deltaY;
      if (delta === 0) return;
      event.preventDefault();
      el.scrollLeft += delta;
    };
    el.addEventListener('wheel', onWheel, { passive: false });
    el.addEventListener('scroll', measure, { passive: true });
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    observer?.observe(el);
    const children = new MutationObserver(measure);
    children.observe(el, { childList: true, subtree: true });
    window.addEventListener('resize', measure);
    measure();
    return () => {
      el.removeEventListener('wheel', onWheel);
      el.removeEventListener('scroll', measure);
      observer?.disconnect();
      children.disconnect();
      window.removeEventListener('resize', measure);
    };
  }, [measure]);

  useEffect(() => {
    const el = ref.current;
    if (!el || !activeKey) return measure();
    const active = el.querySelector<HTMLElement>('[data-active="true"]');
    active?.scrollIntoView({ behavior: 'smooth', block: 'nearest', inline: 'nearest' });
    measure();
  }, [activeKey, measure]);

  const className = `${marks.left ? ' has-scroll-left' : ''}${marks.right ? ' has-scroll-right' : ''}`;
  return { ref, className, measure };
}
