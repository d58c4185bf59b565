// The entries of the two grid menus and when each shows.

export type GridMenuAction =
  | 'copy'
  | 'copy-in'
  | 'copy-update-cells'
  | 'filter'
  | 'exclude'
  | 'view-row'
  | 'copy-insert'
  | 'copy-update-row'
  | 'copy-delete';

export type GridMenuLine = { id: GridMenuAction } | { separator: string };

export interface GridMenuShape {
  /** Console result cell menu, or the row menu of a table view. */
  kind: 'cell' | 'row';
  /** Row menu: opened on a data cell rather than a row number. */
  onCell: boolean;
  hasTable: boolean;
  canFilter: boolean;
}

export function gridMenuLines({ kind, onCell, hasTable, canFilter }: GridMenuShape): GridMenuLine[] {
  const cellItems = kind === 'cell' || onCell;
  const lines: GridMenuLine[] = [];
  if (cellItems) {
    lines.push({ id: 'copy' }, { id: 'copy-in' }, { id: 'copy-update-cells' });
    if (canFilter) lines.push({ separator: 'filter-separator' }, { id: 'filter' }, { id: 'exclude' });
  }
  if (kind === 'cell') lines.push({ separator: 'cell-separator' });
  else if (onCell && hasTable) lines.push({ separator: 'cell-row-separator' });
  lines.push({ id: 'view-row' });
  if (kind === 'row' && hasTable) {
    lines.push({ separator: 'row-copy-separator' }, { id: 'copy-insert' }, { id: 'copy-update-row' }, { id: 'copy-delete' });
  }
  return lines;
}

export const MENU_LABEL_KEYS: Record<GridMenuAction, string> = {
  copy: 'contextMenu.copy',
  'copy-in': 'contextMenu.copyAsInQuery',
  'copy-update-cells': 'contextMenu.copyAsUpdateCells',
  filter: 'contextMenu.filter',
  exclude: 'contextMenu.exclude',
  'view-row': 'contextMenu.viewRowData',
  'copy-insert': 'contextMenu.copyAsInsert',
  'copy-update-row': 'contextMenu.copyAsUpdateRow',
  'copy-delete': 'contextMenu.copyAsDelete',
};
