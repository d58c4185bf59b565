// The data grid: header, a canvas (or table) body that renders only what is visible, pointer and
// keyboard selection, drag selection with edge scrolling, and scroll keeping per view.

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent as ReactMouseEvent, type WheelEvent as ReactWheelEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { QueryResult } from '../../bridge/records.ts';
import { useSettingsStore } from '../../shell/settings/settingsStore.ts';
import { matchesShortcut, useShortcut } from '../../shell/shortcuts/index.ts';
import { normalizeRange, rowForRowData } from '../selection/selectionModel.ts';
import { selectionStores, useViewSelection } from '../selection/selectionStore.ts';
import { readGridColours, type GridColours } from './colours.ts';
import type { DisplayColumn } from './columns.ts';
import { MIN_COLUMN_WIDTH, ROW_HEIGHT, ROW_NUMBER_WIDTH } from './constants.ts';
import { DomBody } from './DomBody.tsx';
import { registerGridHandle } from './gridHandles.ts';
import { GridHeader, type SortDirection } from './GridHeader.tsx';
import { autoScrollStep, buildMetrics, hitTest, type ColumnMetric, type GridHit } from './metrics.ts';
import { paintGrid } from './painter.ts';
import { getSavedScrollPosition, setSavedScrollPosition, type SavedScrollPosition } from './scrollMemory.ts';
import { useColumnWidths } from './useColumnWidths.ts';
import './grid.css';

const SCROLL_IDLE_MS = 120;
const SCROLL_SAVE_MS = 200;
const DETAILS_BUTTON = 20;

export interface DataGridProps {
  projectId: string;
  viewId: string;
  result: QueryResult;
  /** Shown columns in display order. */
  columns: readonly DisplayColumn[];
  /** Row indexes in display order. */
  displayOrder: readonly number[];
  searchText: string;
  /** Column name → tooltip (table views). */
  columnDetails?: Readonly<Record<string, string>> | undefined;
  /** Paint on a canvas; false uses the table rendering. */
  useCanvas: boolean;
  sortOf?: ((name: string) => SortDirection | null) | undefined;
  onSort?: ((name: string, direction: SortDirection | null) => void) | undefined;
  onCellDetails(rowIndex: number, column: ColumnMetric): void;
  onViewRowData(rowIndex: number, displayRowNumber: number): void;
  onContextMenu(hit: GridHit, x: number, y: number): void;
}

function clearPageSelection() {
  window.getSelection()?.removeAllRanges();
}

export function DataGrid(props: DataGridProps) {
  const { projectId, viewId, result, columns, displayOrder } = props;
  const { t } = useTranslation();
  const density = useSettingsStore((s) => s.columnWidthDensity);
  const widthMode = useSettingsStore((s) => s.columnWidthMode);
  const rowDetailsShortcut = useShortcut('viewRowDetails');
  const store = selectionStores.get(projectId);
  const selection = useViewSelection(projectId, viewId);
  const range = useMemo(() => normalizeRange(selection.selectedCellRange), [selection.selectedCellRange]);

  const rootRef = useRef<HTMLDivElement>(null);
  const scrollRef = useRef<HTMLDivElement>(null);
  const headerRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const [viewport, setViewport] = useState({ width: 0, height: 0, gutter: 0 });
  const [domScrollTop, setDomScrollTop] = useState(0);
  const [details, setDetails] = useState<{ rowIndex: number; displayIndex: number; column: ColumnMetric } | null>(null);
  const [highlightKey, setHighlightKey] = useState<string | null>(null);

  const widths = useColumnWidths(viewId, result.columns, result.rows, result, density);
  const metrics = useMemo(
    () => buildMetrics(columns, widths.widths, widths.userSized, viewport.width, widthMode),
    [columns, widths.widths, widths.userSized, viewport.width, widthMode],
  );

  // Everything the painter and the pointer handlers read without re-rendering.
  const live = useRef({
    scrollLeft: 0,
    scrollTop: 0,
    scrolling: false,
    hover: null as { row: number; col: number } | null,
    colours: null as GridColours | null,
    frame: 0,
  });
  const latest = useRef({ props, metrics, selection, range, viewport });
  latest.current = { props, metrics, selection, range, viewport };

  const paint = useCallback(() => {
    const canvas = canvasRef.current;
    const l = live.current;
    l.frame = 0;
    if (!canvas) return;
    const { props: p, metrics: m, selection: s, range: r, viewport: v } = latest.current;
    if (v.width <= 0 || v.height <= 0) return;
    const dpr = window.devicePixelRatio || 1;
    const pixelWidth = Math.round(v.width * dpr);
    const pixelHeight = Math.round(v.height * dpr);
    if (canvas.width !== pixelWidth) canvas.width = pixelWidth;
    if (canvas.height !== pixelHeight) canvas.height = pixelHeight;
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    if (!l.colours) l.colours = readGridColours(canvas);
    const style = getComputedStyle(canvas);
    const font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    paintGrid(ctx, {
      width: v.width,
      height: v.height,
      dpr,
      scrollLeft: l.scrollLeft,
      scrollTop: l.scrollTop,
      rows: p.result.rows,
      order: p.displayOrder,
      columns: m.columns,
      selectedRows: s.selectedRows,
      range: r,
      hover: l.hover,
      search: p.searchText.trim().toLowerCase(),
      scrolling: l.scrolling,
      colours: l.colours,
      font,
      italicFont: `italic ${font}`,
    });
  }, []);

  const requestPaint = useCallback(() => {
    if (live.current.frame === 0) live.current.frame = requestAnimationFrame(paint);
  }, [paint]);

  // Repaint on data, selection, layout and search changes.
  useLayoutEffect(() => {
    if (props.useCanvas) paint();
  }, [props.useCanvas, paint, metrics, selection, range, viewport, displayOrder, result, props.searchText]);

  // Theme or palette changes alter the custom properties the colours come from.
  useEffect(() => {
    const observer = new MutationObserver(() => {
      live.current.colours = null;
      requestPaint();
    });
    observer.observe(document.documentElement, { attributes: true });
    observer.observe(document.body, { attributes: true });
    observer.observe(document.head, { childList: true, subtree: true, characterData: true });
    return () => observer.disconnect();
  }, [requestPaint]);

  useEffect(() => () => cancelAnimationFrame(live.current.frame), []);

  // Moving the window to a screen of another pixel density needs a sharper (or smaller) canvas.
  useEffect(() => {
    let query: MediaQueryList | null = null;
    const watch = () => {
      query?.removeEventListener('change', onChange);
      query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
      query.addEventListener('change', onChange);
    };
    const onChange = () => {
      watch();
      requestPaint();
    };
    watch();
    return () => query?.removeEventListener('change', onChange);
  }, [requestPaint]);

  // The table rendering windows its rows by the scroll position it was last told about.
  useLayoutEffect(() => {
    if (!props.useCanvas && scrollRef.current) setDomScrollTop(scrollRef.current.scrollTop);
  }, [props.useCanvas]);

  // Viewport size.
  useLayoutEffect(() => {
    const el = scrollRef.current;
    if (!el) return;
    const measure = () => setViewport({ width: el.clientWidth, height: el.clientHeight, gutter: el.offsetWidth - el.clientWidth });
    measure();
    const observer = new ResizeObserver(() => requestAnimationFrame(measure));
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  // Display columns for copy and row views.
  useEffect(() => {
    store.getState().setDisplayColumnIndexes(viewId, columns.map((c) => c.sourceIndex));
  }, [store, viewId, columns]);
  useEffect(() => () => store.getState().setDisplayColumnIndexes(viewId, null), [store, viewId]);

  // ---- scroll keeping ----
  const currentScrollPosition = useCallback((): SavedScrollPosition => {
    const l = live.current;
    const position: SavedScrollPosition = { left: l.scrollLeft, top: l.scrollTop };
    const edge = l.scrollLeft + ROW_NUMBER_WIDTH;
    const anchor = latest.current.metrics.columns.find((c) => c.left + c.width > edge);
    if (anchor) {
      position.column = anchor.name;
      position.columnOffset = edge - anchor.left;
    }
    return position;
  }, []);

  const saveTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const idleTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const applyScroll = useCallback((left: number, top: number) => {
    const el = scrollRef.current;
    if (!el) return;
    el.scrollLeft = left;
    el.scrollTop = top;
  }, []);

  const restore = useCallback(
    (saved: SavedScrollPosition | undefined) => {
      const el = scrollRef.current;
      if (!el || !saved) return;
      let left = saved.left;
      if (saved.column !== undefined) {
        const column = latest.current.metrics.columns.find((c) => c.name === saved.column);
        if (column) left = column.left - ROW_NUMBER_WIDTH + (saved.columnOffset ?? 0);
      }
      applyScroll(Math.max(0, Math.min(left, el.scrollWidth - el.clientWidth)), saved.top);
    },
    [applyScroll],
  );

  useLayoutEffect(() => {
    const saved = getSavedScrollPosition(projectId, viewId);
    restore(saved);
    let second = 0;
    const first = requestAnimationFrame(() => {
      second = requestAnimationFrame(() => restore(saved));
    });
    return () => {
      cancelAnimationFrame(first);
      cancelAnimationFrame(second);
      if (saveTimer.current !== null) clearTimeout(saveTimer.current);
      setSavedScrollPosition(projectId, viewId, currentScrollPosition());
    };
  }, [projectId, viewId, restore, currentScrollPosition]);

  useEffect(
    () => () => {
      if (idleTimer.current !== null) clearTimeout(idleTimer.current);
    },
    [],
  );

  // A new result for the same view starts at the top with no selection.
  const shownResult = useRef<{ viewId: string; result: QueryResult } | null>(null);
  useEffect(() => {
    const previous = shownResult.current;
    shownResult.current = { viewId, result };
    if (!previous || previous.viewId !== viewId || previous.result === result) return;
    const el = scrollRef.current;
    if (el) el.scrollTop = 0;
    store.getState().clearSelectionOnResultChange(viewId);
    setDetails(null);
  }, [viewId, result, store]);

  const onScroll = () => {
    const el = scrollRef.current;
    if (!el) return;
    const l = live.current;
    l.scrollLeft = el.scrollLeft;
    l.scrollTop = el.scrollTop;
    if (headerRef.current) headerRef.current.scrollLeft = el.scrollLeft;
    if (!props.useCanvas) setDomScrollTop(el.scrollTop);
    l.scrolling = true;
    if (details) setDetails(null);
    if (idleTimer.current !== null) clearTimeout(idleTimer.current);
    idleTimer.current = setTimeout(() => {
      l.scrolling = false;
      requestPaint();
    }, SCROLL_IDLE_MS);
    if (saveTimer.current !== null) clearTimeout(saveTimer.current);
    saveTimer.current = setTimeout(() => setSavedScrollPosition(projectId, viewId, currentScrollPosition()), SCROLL_SAVE_MS);
    requestPaint();
  };

  const onHeaderWheel = (event: ReactWheelEvent) => {
    const el = scrollRef.current;
    if (!el) return;
    const delta = event.deltaX !== 0 ? event.deltaX : event.shiftKey ? event.deltaY : 0;
    if (delta !== 0) el.scrollLeft += delta;
  };

  // ---- column jump ----
  const scrollToColumn = useCallback((name: string) => {
    const el = scrollRef.current;
    const column = latest.current.metrics.columns.find((c) => c.name === name.trim());
    if (!el || !column) return false;
    const max = el.scrollWidth - el.clientWidth;
    const target = column.left - ROW_NUMBER_WIDTH - (el.clientWidth - ROW_NUMBER_WIDTH - column.width) / 2;
    el.scrollLeft = Math.max(0, Math.min(target, max));
    setHighlightKey(column.key);
    setTimeout(() => setHighlightKey((key) => (key === column.key ? null : key)), 1500);
    return true;
  }, []);

  useEffect(
    () =>
      registerGridHandle(projectId, viewId, {
        scrollToColumn,
        saveScrollPosition: () => setSavedScrollPosition(projectId, viewId, currentScrollPosition()),
      }),
    [projectId, viewId, scrollToColumn, currentScrollPosition],
  );

  // ---- pointer ----
  const hitAt = useCallback((clientX: number, clientY: number, clamp: boolean): GridHit | null => {
    const el = scrollRef.current;
    if (!el) return null;
    const rect = el.getBoundingClientRect();
    const x = clientX - rect.left - el.clientLeft;
    const y = clientY - rect.top - el.clientTop;
    if (!clamp && (x < 0 || y < 0 || x >= el.clientWidth || y >= el.clientHeight)) return null;
    const l = live.current;
    return hitTest(x, y, l.scrollLeft, l.scrollTop, latest.current.props.displayOrder, latest.current.metrics.columns, clamp);
  }, []);

  const setHover = (hover: { row: number; col: number } | null) => {
    const l = live.current;
    if (l.hover?.row === hover?.row && l.hover?.col === hover?.col) return;
    l.hover = hover;
    requestPaint();
  };

  const onMouseMove = (event: ReactMouseEvent) => {
    const hit = hitAt(event.clientX, event.clientY, false);
    if (!hit || !hit.column) {
      setHover(null);
      setDetails(null);
      return;
    }
    setHover({ row: hit.rowIndex, col: hit.column.position });
    store.getState().handleCellMouseEnter(hit.rowIndex, hit.column.position, viewId);
    if (!live.current.scrolling && (details?.rowIndex !== hit.rowIndex || details.column.key !== hit.column.key)) {
      setDetails({ rowIndex: hit.rowIndex, displayIndex: hit.displayRowNumber - 1, column: hit.column });
    }
  };

  const onMouseLeave = (event: ReactMouseEvent) => {
    const next = event.relatedTarget;
    if (next instanceof Element && next.closest('.data-grid-details-button')) return;
    setHover(null);
    setDetails(null);
  };

  const startDragLoop = () => {
    const pointer = { x: 0, y: 0, known: false };
    let frame = 0;
    const move = (e: MouseEvent) => {
      if ((e.buttons & 1) === 0) {
        stop();
        return;
      }
      pointer.x = e.clientX;
      pointer.y = e.clientY;
      pointer.known = true;
    };
    const tick = () => {
      const el = scrollRef.current;
      if (el && pointer.known) {
        const rect = el.getBoundingClientRect();
        const left = rect.left + el.clientLeft;
        const top = rect.top + el.clientTop;
        const right = left + el.clientWidth;
        const bottom = top + el.clientHeight;
        if (pointer.y > bottom - 48) el.scrollTop += autoScrollStep(bottom - pointer.y);
        else if (pointer.y < top + 48) el.scrollTop -= autoScrollStep(pointer.y - top);
        if (pointer.x > right - 48) el.scrollLeft += autoScrollStep(right - pointer.x);
        else if (pointer.x < left + ROW_NUMBER_WIDTH + 48) el.scrollLeft -= autoScrollStep(pointer.x - left - ROW_NUMBER_WIDTH);
        live.current.scrollLeft = el.scrollLeft;
        live.current.scrollTop = el.scrollTop;
        const hit = hitAt(pointer.x, pointer.y, true);
        if (hit?.column) store.getState().handleCellMouseEnter(hit.rowIndex, hit.column.position, viewId);
      }
      frame = requestAnimationFrame(tick);
    };
    const stop = () => {
      cancelAnimationFrame(frame);
      window.removeEventListener('mousemove', move);
      window.removeEventListener('mouseup', stop);
      store.getState().endDrag();
    };
    window.addEventListener('mousemove', move);
    window.addEventListener('mouseup', stop);
    frame = requestAnimationFrame(tick);
  };

  const focusGrid = () => rootRef.current?.focus({ preventScroll: true });

  const onMouseDown = (event: ReactMouseEvent) => {
    if (event.button !== 0) return;
    const hit = hitAt(event.clientX, event.clientY, false);
    if (!hit?.column) return;
    event.preventDefault();
    focusGrid();
    clearPageSelection();
    const drag = store.getState().handleCellMouseDown(event, hit.rowIndex, hit.column.position, viewId);
    if (drag) startDragLoop();
  };

  const onClick = (event: ReactMouseEvent) => {
    const hit = hitAt(event.clientX, event.clientY, false);
    if (!hit || hit.column) return;
    focusGrid();
    store.getState().handleRowClick(event, hit.rowIndex, viewId);
  };

  const onContextMenu = (event: ReactMouseEvent) => {
    event.preventDefault();
    clearPageSelection();
    const hit = hitAt(event.clientX, event.clientY, false);
    if (hit) props.onContextMenu(hit, event.clientX, event.clientY);
  };

  const onKeyDown = (event: React.KeyboardEvent) => {
    if (rowDetailsShortcut && matchesShortcut(event, rowDetailsShortcut)) {
      const row = rowForRowData(store.getState().selectionOf(viewId));
      if (row === null) return;
      event.preventDefault();
      props.onViewRowData(row, displayOrder.indexOf(row) + 1);
    }
  };

  // ---- column resize ----
  const onResizeStart = (column: ColumnMetric, event: ReactMouseEvent) => {
    const startX = event.clientX;
    const startWidth = column.width;
    widths.setUserWidth(column.key, startWidth);
    const body = document.body;
    const previousCursor = body.style.cursor;
    const previousSelect = body.style.userSelect;
    body.style.cursor = 'col-resize';
    body.style.userSelect = 'none';
    const move = (e: MouseEvent) => widths.setUserWidth(column.key, Math.max(MIN_COLUMN_WIDTH, startWidth + e.clientX - startX));
    const up = () => {
      body.style.cursor = previousCursor;
      body.style.userSelect = previousSelect;
      window.removeEventListener('mousemove', move);
      window.removeEventListener('mouseup', up);
    };
    window.addEventListener('mousemove', move);
    window.addEventListener('mouseup', up);
  };

  const tooltipOf = (column: ColumnMetric) => {
    const detail = props.columnDetails?.[column.name];
    if (detail) return detail;
    const type = result.columnTypes[column.name];
    return type ? `${column.name} (${type})` : column.name;
  };

  const bodyHeight = Math.max(displayOrder.length * ROW_HEIGHT, 1);
  const bodyWidth = Math.max(metrics.totalWidth, viewport.width);

  let detailsButton = null;
  if (details && !live.current.scrolling && details.column.width >= 22) {
    const left = details.column.left - live.current.scrollLeft + details.column.width - 26;
    const top = details.displayIndex * ROW_HEIGHT - live.current.scrollTop + (ROW_HEIGHT - DETAILS_BUTTON) / 2;
    if (left >= ROW_NUMBER_WIDTH) {
      detailsButton = (
        <button
          type="button"
          className="data-grid-details-button"
          data-testid="grid-cell-details"
          title={t('dataResult.cellDetails')}
          aria-label={t('dataResult.cellDetails')}
          style={{ left, top, width: DETAILS_BUTTON, height: DETAILS_BUTTON }}
          onMouseDown={(e) => e.stopPropagation()}
          onMouseLeave={(e) => {
            const next = e.relatedTarget;
            if (!(next instanceof Element && scrollRef.current?.contains(next))) setDetails(null);
          }}
          onClick={() => props.onCellDetails(details.rowIndex, details.column)}
        >
          {'\u2922'}
        </button>
      );
    }
  }

  return (
    <div className="data-grid" ref={rootRef} tabIndex={0} onKeyDown={onKeyDown} data-testid="data-grid" data-render-mode={props.useCanvas ? 'canvas' : 'dom'}>
      <GridHeader
        ref={headerRef}
        columns={metrics.columns}
        totalWidth={metrics.totalWidth}
        gutter={viewport.gutter}
        tooltipOf={tooltipOf}
        sortOf={props.sortOf}
        onSort={props.onSort}
        onResizeStart={onResizeStart}
        onAutoFit={(column) => widths.autoFit(column.name, column.sourceIndex)}
        onWheel={onHeaderWheel}
        highlightKey={highlightKey}
      />
      <div className="data-grid-body-wrap">
        <div
          className={`data-grid-scroll${props.useCanvas ? ' canvas-mode' : ''}`}
          ref={scrollRef}
          data-testid="grid-scroll"
          onScroll={onScroll}
          onMouseMove={onMouseMove}
          onMouseLeave={onMouseLeave}
          onMouseDown={onMouseDown}
          onClick={onClick}
          onContextMenu={onContextMenu}
        >
          {props.useCanvas ? (
            <div className="data-grid-canvas-body" style={{ height: bodyHeight, width: bodyWidth }}>
              <div className="data-grid-canvas-pin">
                <canvas ref={canvasRef} className="data-grid-canvas" style={{ width: viewport.width, height: viewport.height }} />
              </div>
            </div>
          ) : (
            <DomBody
              rows={result.rows}
              order={displayOrder}
              columns={metrics.columns}
              totalWidth={metrics.totalWidth}
              scrollTop={domScrollTop}
              viewportHeight={viewport.height}
              selectedRows={selection.selectedRows}
              range={range}
              search={props.searchText}
            />
          )}
        </div>
        {detailsButton}
      </div>
    </div>
  );
}
