// The table-element rendering: a window of rows around the viewport with fillers above and below.

import { Fragment, memo, type ReactNode } from 'react';
import { domCellText } from './cellText.ts';
import { ROW_HEIGHT, ROW_NUMBER_WIDTH } from './constants.ts';
import type { ColumnMetric } from './metrics.ts';
import type { NormalizedRange } from '../selection/selectionModel.ts';

export function domWindow(count: number, scrollTop: number, viewportHeight: number): { start: number; end: number } {
  if (count <= Math.ceil(Math.max(viewportHeight, ROW_HEIGHT) / ROW_HEIGHT) + 120) return { start: 0, end: count };
  const start = Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - 60);
  return { start, end: Math.min(count, start + Math.ceil(viewportHeight / ROW_HEIGHT) + 120) };
}

function highlight(text: string, search: string): ReactNode {
  if (!search) return text;
  const at = text.toLowerCase().indexOf(search.toLowerCase());
  if (at < 0) return text;
  return (
    <Fragment>
      {text.slice(0, at)}
      <span className="cell-search-match">{text.slice(at, at + search.length)}</span>
      {text.slice(at + search.length)}
    </Fragment>
  );
}

interface DomRowProps {
  row: readonly unknown[];
  rowIndex: number;
  displayIndex: number;
  columns: readonly ColumnMetric[];
  selected: boolean;
  /** Display columns of the range in this row, or null. */
  rangeCols: { min: number; max: number } | null;
  search: string;
}

// Rows keep their element while the window slides, so a scroll step renders only the new rows.
const DomRow = memo(function DomRow({ row, rowIndex, displayIndex, columns, selected, rangeCols, search }: DomRowProps) {
  const classes = [displayIndex % 2 === 1 ? 'data-grid-row-muted' : '', selected ? 'selected-row' : '', rangeCols ? 'has-selected-cell' : '']
    .filter(Boolean)
    .join(' ');
  return (
    <tr data-row-index={rowIndex} className={classes || undefined}>
      <td className="data-grid-td-number">{displayIndex + 1}</td>
      {columns.map((c) => {
        const { text, isNull } = domCellText(row[c.sourceIndex]);
        const inRange = !!rangeCols && c.position >= rangeCols.min && c.position <= rangeCols.max;
        return (
          <td
            key={c.key}
            className={[isNull ? 'cell-null' : '', inRange ? 'selected-cell' : ''].filter(Boolean).join(' ') || undefined}
            data-row-index={rowIndex}
            data-col={c.position}
            data-source-index={c.sourceIndex}
            data-column-name={c.name}
          >
            {isNull ? text : highlight(text, search)}
          </td>
        );
      })}
    </tr>
  );
}, sameRow);

function sameRow(a: DomRowProps, b: DomRowProps): boolean {
  return (
    a.row === b.row &&
    a.rowIndex === b.rowIndex &&
    a.displayIndex === b.displayIndex &&
    a.columns === b.columns &&
    a.selected === b.selected &&
    a.search === b.search &&
    a.rangeCols?.min === b.rangeCols?.min &&
    a.rangeCols?.max === b.rangeCols?.max
  );
}

interface DomBodyProps {
  rows: readonly (readonly unknown[])[];
  order: readonly number[];
  columns: readonly ColumnMetric[];
  totalWidth: number;
  scrollTop: number;
  viewportHeight: number;
  selectedRows: ReadonlySet<number>;
  range: NormalizedRange | null;
  search: string;
}

export function DomBody({ rows, order, columns, totalWidth, scrollTop, viewportHeight, selectedRows, range, search }: DomBodyProps) {
  const { start, end } = domWindow(order.length, scrollTop, viewportHeight);
  const span = columns.length + 1;
  const body: ReactNode[] = [];
  if (start > 0) body.push(<tr key="above" style={{ height: start * ROW_HEIGHT }}><td colSpan={span} /></tr>);
  for (let d = start; d < end; d++) {
    const r = order[d]!;
    const inRange = !!range && r >= range.minRow && r <= range.maxRow;
    body.push(
      <DomRow
        key={r}
        row={rows[r] ?? []}
        rowIndex={r}
        displayIndex={d}
        columns={columns}
        selected={selectedRows.has(r)}
        rangeCols={inRange ? { min: range!.minCol, max: range!.maxCol } : null}
        search={search}
      />,
    );
  }
  if (end < order.length) body.push(<tr key="below" style={{ height: (order.length - end) * ROW_HEIGHT }}><td colSpan={span} /></tr>);
  return (
    <table className="data-grid-table" style={{ width: totalWidth }}>
      <colgroup>
        <col style={{ width: ROW_NUMBER_WIDTH }} />
        {columns.map((c) => (
          <col key={c.key} style={{ width: c.width }} />
        ))}
      </colgroup>
      <tbody>{body}</tbody>
    </table>
  );
}
