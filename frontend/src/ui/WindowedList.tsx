// A list of rows of one height where, once it is long, only the rows near the visible part of
// its scrolling ancestor exist in the page: a schema of 20,000 tables costs as much as one of 40.
// Short lists keep every row, so finding and tabbing through them works as on any page.

import { useLayoutEffect, useRef, useState, type HTMLAttributes, type ReactNode } from 'react';

/** Up to this many rows all are drawn. */
export const ALL_ROWS_LIMIT = 500;
/** Rows kept above and below the visible ones, so a wheel step never shows a gap. */
const OVERSCAN = 20;
/** Rows drawn before the first measurement (and where there is nothing to measure). */
const FIRST_ROWS = 80;

interface Range {
  from: number;
  to: number;
}

export interface WindowedListProps extends Omit<HTMLAttributes<HTMLDivElement>, 'children'> {
  count: number;
  rowHeight: number;
  renderRow(index: number): ReactNode;
  /** A row brought to the middle of the view, once per request object. */
  reveal?: { index: number } | null;
  testId?: string;
}

function scrollParent(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return node;
  }
  return null;
}

function visibleRange(list: HTMLElement, scroller: HTMLElement | null, count: number, rowHeight: number): Range {
  const top = list.getBoundingClientRect().top;
  const view = scroller ? scroller.getBoundingClientRect() : { top: 0, bottom: window.innerHeight };
  if (view.bottom <= view.top) return { from: 0, to: Math.min(count, FIRST_ROWS) };
  const from = Math.max(0, Math.floor((view.top - top) / rowHeight) - OVERSCAN);
  const to = Math.min(count, Math.max(from, Math.ceil((view.bottom - top) / rowHeight) + OVERSCAN));
  return { from, to };
}

export function WindowedList({ count, rowHeight, renderRow, reveal = null, testId, style, ...rest }: WindowedListProps) {
  const listRef = useRef<HTMLDivElement>(null);
  const [range, setRange] = useState<Range>({ from: 0, to: Math.min(count, FIRST_ROWS) });

  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list || count <= ALL_ROWS_LIMIT) return;
    const scroller = scrollParent(list);
    const update = () =>
      setRange((previous) => {
        const next = visibleRange(list, scroller, count, rowHeight);
        return next.from === previous.from && next.to === previous.to ? previous : next;
      });
    update();
    const target = scroller ?? window;
    target.addEventListener('scroll', update, { passive: true });
    const resize = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(update);
    // Sections above the list that grow or shrink move it without a scroll event.
    for (const element of scroller ? [scroller, ...Array.from(scroller.children)] : [document.documentElement]) resize?.observe(element);
    return () => {
      target.removeEventListener('scroll', update);
      resize?.disconnect();
    };
  }, [count, rowHeight]);

  useLayoutEffect(() => {
    const list = listRef.current;
    // Short lists have every row in the page, which the caller scrolls to itself.
    if (!reveal || reveal.index < 0 || !list || count <= ALL_ROWS_LIMIT) return;
    const scroller = scrollParent(list);
    if (!scroller) return;
    const rowTop = list.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop + reveal.index * rowHeight;
    scroller.scrollTop = rowTop - (scroller.clientHeight - rowHeight) / 2;
  }, [reveal, rowHeight, count]);

  const windowed = count > ALL_ROWS_LIMIT;
  const from = windowed ? Math.min(range.from, count) : 0;
  const to = windowed ? Math.min(range.to, count) : count;
  const rows: ReactNode[] = [];
  for (let index = from; index < to; index += 1) rows.push(renderRow(index));
  return (
    <div ref={listRef} data-testid={testId} style={windowed ? { ...style, height: count * rowHeight, position: 'relative' } : style} {...rest}>
      {windowed ? <div style={{ transform: `translateY(${from * rowHeight}px)` }}>{rows}</div> : rows}
    </div>
  );
}
