// Header row: column names with tooltips, sort buttons and resize handles, scrolled with the body.

import { forwardRef, type MouseEvent as ReactMouseEvent, type WheelEvent as ReactWheelEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { openContextMenu } from '../../ui/ContextMenu.tsx';
import { copyToClipboard } from '../panel/clipboard.ts';
import { showToast } from '../../ui/toast.ts';
import { ROW_NUMBER_WIDTH } from './constants.ts';
import type { ColumnMetric } from './metrics.ts';

export type SortDirection = 'asc' | 'desc';

interface GridHeaderProps {
  columns: readonly ColumnMetric[];
  totalWidth: number;
  gutter: number;
  tooltipOf(column: ColumnMetric): string;
  sortOf?: ((name: string) => SortDirection | null) | undefined;
  onSort?: ((name: string, direction: SortDirection | null) => void) | undefined;
  onResizeStart(column: ColumnMetric, event: ReactMouseEvent): void;
  onAutoFit(column: ColumnMetric): void;
  onWheel(event: ReactWheelEvent): void;
  highlightKey: string | null;
}

export const GridHeader = forwardRef<HTMLDivElement, GridHeaderProps>(function GridHeader(props, ref) {
  const { t } = useTranslation();
  const copyName = (event: ReactMouseEvent, name: string) => {
    event.preventDefault();
    const x = Math.min(event.clientX, window.innerWidth - 160 - 10);
    const y = Math.min(event.clientY, window.innerHeight - 44 - 10);
    openContextMenu({
      owner: 'data-grid-header',
      x,
      y,
      width: 160,
      height: 44,
      entries: [
        {
          kind: 'item',
          label: t('dataResult.copyColumnName'),
          testId: 'grid-copy-column-name',
          onSelect: () => {
            copyToClipboard(name).then(
              () => showToast(t('dataResult.copied'), 2000),
              (error: unknown) => showToast(t('dataResult.copyFailed', { message: error instanceof Error ? error.message : String(error) }), 5000),
            );
          },
        },
      ],
    });
  };
  return (
    <div className="data-grid-header-wrap" ref={ref} onWheel={props.onWheel}>
      <div className="data-grid-header" style={{ width: props.totalWidth + props.gutter }}>
        <div className="data-grid-th data-grid-th-number" style={{ width: ROW_NUMBER_WIDTH }}>
          #
        </div>
        {props.columns.map((column) => {
          const active = props.sortOf?.(column.name) ?? null;
          return (
            <div
              key={column.key}
              className={`data-grid-th${props.highlightKey === column.key ? ' highlight-column' : ''}`}
              style={{ left: column.left, width: column.width }}
              data-column-name={column.name}
              data-source-index={column.sourceIndex}
            >
              <span className="data-grid-th-name" title={props.tooltipOf(column)} onContextMenu={(e) => copyName(e, column.name)}>
                {column.name}
              </span>
              {props.onSort && (
                <span className="data-grid-sort">
                  {(['asc', 'desc'] as const).map((direction) => (
                    <button
                      key={direction}
                      type="button"
                      className={`data-grid-sort-button${active === direction ? ' active' : ''}`}
                      data-testid={`grid-sort-${direction}`}
                      title={
                        direction === 'asc'
                          ? t(active === 'asc' ? 'dataResult.sortedAscending' : 'dataResult.sortAscending')
                          : t(active === 'desc' ? 'dataResult.sortedDescending' : 'dataResult.sortDescending')
                      }
                      onClick={() => props.onSort?.(column.name, active === direction ? null : direction)}
                    >
                      {direction === 'asc' ? '\u25B4' : '\u25BE'}
                    </button>
                  ))}
                </span>
              )}
              <span
                className="data-grid-resize"
                title={t('dataResult.resizeColumn')}
                onMouseDown={(e) => {
                  e.stopPropagation();
                  e.preventDefault();
                  if (e.button === 0) props.onResizeStart(column, e);
                }}
                onClick={(e) => e.stopPropagation()}
                onDoubleClick={(e) => {
                  e.stopPropagation();
                  props.onAutoFit(column);
                }}
              />
            </div>
          );
        })}
      </div>
    </div>
  );
});
