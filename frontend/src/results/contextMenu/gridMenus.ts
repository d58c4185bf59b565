// The two grid menus: the row menu of table views and the cell menu of console results.
// They open through the shared context menu service and write only to the clipboard,
// except Filter and Exclude, which re-query the table view.

import { i18next } from '../../i18n/index.ts';
import { formatShortcutForDisplay, getShortcut } from '../../shell/shortcuts/index.ts';
import { closeContextMenu, openContextMenu, type MenuEntry } from '../../ui/contextMenuStore.ts';
import { showToast } from '../../ui/toast.ts';
import { addConditionToFilter, cellsCondition, type ColumnValues } from '../filter/cellFilter.ts';
import { copyToClipboard } from '../panel/clipboard.ts';
import { resultDialogStores, rowDataRequest } from '../panel/dialogStore.ts';
import type { GridMenuRequest } from '../panel/types.ts';
import { normalizeRange } from '../selection/selectionModel.ts';
import { selectionStores } from '../selection/selectionStore.ts';
import { DBService } from '../../bridge/methods.ts';
import { quoteIdentifier } from '../../sql/index.ts';
import { fetchExactBytes } from '../copySql/exactBytes.ts';
import { literalsOf } from '../copySql/literals.ts';
import { inCondition, rowStatements, updateForCells, type RowStatementKind } from '../copySql/statements.ts';
import { BINARY, NOTHING, type CellRect, type CopyOutcome, type CopySource } from '../copySql/types.ts';
import { rectColumns, rectRows, tableFromQuery } from '../copySql/values.ts';
import { gridMenuLines, MENU_LABEL_KEYS, type GridMenuAction } from './menuEntries.ts';
import { CELL_MENU, menuPosition, ROW_MENU_ON_CELL, ROW_MENU_ON_NUMBER, rowMenuTargets, rowStatementRows } from './menuTargets.ts';
import { errorText } from '../../ui/errorText.ts';

export const GRID_MENU_OWNER = 'grid';

const COPIED_MS = 2000;
const COPY_FAILED_MS = 5000;
const TRUNCATED_MS = 6000;

/** Filter and Exclude re-query the table view; the table view provides how. */
type ApplyFilter = (projectId: string, tabId: string, filter: string, limit: number | undefined) => void;
let applyFilter: ApplyFilter | null = null;
export function provideGridFilterApplier(apply: ApplyFilter): void {
  applyFilter = apply;
}

function clearPageSelection() {
  window.getSelection()?.removeAllRanges();
}

async function deliver(outcome: CopyOutcome): Promise<void> {
  if ('refused' in outcome) {
    if (outcome.refused === 'truncated') showToast(i18next.t('contextMenu.truncatedPreviews'), TRUNCATED_MS);
    if (outcome.refused === 'binary') showToast(i18next.t('contextMenu.binaryNotExact'), TRUNCATED_MS);
    return;
  }
  if ('needsRaw' in outcome) return;
  try {
    await copyToClipboard(outcome.text);
    if (outcome.allColumns) showToast(i18next.t('contextMenu.copiedByAllColumns'), TRUNCATED_MS);
    else showToast(i18next.t('dataResult.copied'), COPIED_MS);
  } catch (error) {
    console.error('Failed to copy!', error);
    showToast(i18next.t('dataResult.copyFailed', { message: errorText(error) }), COPY_FAILED_MS);
  }
}

interface MenuContext {
  projectId: string;
  request: GridMenuRequest;
  /** Row menu: the rows it was opened for. */
  menuRows: number[];
}

function sourceOf({ request }: MenuContext): CopySource | null {
  const { result, primaryKeyColumns, uniqueKeyColumns } = request.view;
  if (!result) return null;
  return {
    columns: result.columns,
    rows: result.rows,
    columnTypes: result.columnTypeNames ?? result.columns.map((name) => result.columnTypes[name] ?? ''),
    lossy: result.rawValuesRequired === true,
    primaryKey: primaryKeyColumns ?? [],
    uniqueKeys: uniqueKeyColumns ?? [],
  };
}

/**
 * Builds a copy; when cells lost bytes in the grid, their exact bytes are fetched by the row's
 * key first (table views only), and without a way to fetch them the copy is refused.
 */
async function buildExact(context: MenuContext, build: (source: CopySource) => CopyOutcome): Promise<CopyOutcome> {
  const source = sourceOf(context);
  if (!source) return NOTHING;
  const first = build(source);
  if (!('needsRaw' in first)) return first;
  const { dbName, tableName } = context.request.view;
  if (!dbName || !tableName) return BINARY;
  const run = (sql: string) => DBService.ExecuteQuery(context.projectId, sql);
  const rawHex = await fetchExactBytes(source, first.needsRaw, { database: dbName, table: tableName, run }).catch(() => null);
  if (!rawHex) return BINARY;
  const second = build({ ...source, rawHex });
  return 'needsRaw' in second ? BINARY : second;
}

function currentSelection({ projectId, request }: MenuContext) {
  const selection = selectionStores.get(projectId).getState().selectionOf(request.viewId);
  return { selectedRows: [...selection.selectedRows], range: normalizeRange(selection.selectedCellRange) as CellRect | null };
}

function quotedTableOf({ request }: MenuContext): string {
  const { view } = request;
  return view.tableName ? quoteIdentifier(view.tableName) : tableFromQuery(view.resultQuery ?? view.query ?? '');
}

function canFilter({ request }: MenuContext): boolean {
  return !!(request.view.dbName && request.view.tableName && applyFilter);
}

async function filterByCells(context: MenuContext, exclude: boolean): Promise<void> {
  const { range } = currentSelection(context);
  const { view, viewId, displayColumnIndexes } = context.request;
  if (!range || !canFilter(context) || !applyFilter) return;
  const outcome = await buildExact(context, (source) => {
    const rows = rectRows(source, range);
    const columns: ColumnValues[] = [];
    for (const column of rectColumns(source, range, displayColumnIndexes)) {
      const read = literalsOf(source, rows.map((row) => ({ row, column })));
      if ('needsRaw' in read) return read;
      columns.push({ name: source.columns[column] ?? '', literals: read.literals });
    }
    const condition = cellsCondition(columns, exclude);
    return condition === null ? NOTHING : { text: condition };
  });
  if ('refused' in outcome || 'needsRaw' in outcome) return void deliver(outcome);
  applyFilter?.(context.projectId, viewId, addConditionToFilter(view.filter ?? '', outcome.text), view.limit);
}

function viewRow({ projectId, request }: MenuContext): void {
  const result = request.view.result;
  const row = result?.rows[request.rowIndex];
  if (!result || !row) return;
  resultDialogStores
    .get(projectId)
    .getState()
    .openRowData(rowDataRequest(result.columns, row, request.displayColumnIndexes, request.displayRowNumber, result.columnTypes));
}

async function copyRows(context: MenuContext, kind: RowStatementKind): Promise<void> {
  if (!context.request.view.tableName) return;
  const selection = currentSelection(context);
  const outcome = await buildExact(context, (source) => {
    const rows = rowStatementRows(selection, context.request.rowIndex, context.menuRows, source.rows.length);
    return rowStatements(kind, source, quotedTableOf(context), rows);
  });
  await deliver(outcome);
}

async function copyCells(context: MenuContext, build: (source: CopySource, range: CellRect | null) => CopyOutcome): Promise<void> {
  const { range } = currentSelection(context);
  await deliver(await buildExact(context, (source) => build(source, range)));
}

function runAction(context: MenuContext, action: GridMenuAction): void {
  selectionStores.get(context.projectId).getState().closeMenus();
  const { displayColumnIndexes } = context.request;
  switch (action) {
    case 'copy': {
      const source = sourceOf(context);
      const state = selectionStores.get(context.projectId).getState();
      if (!source || !state.getEffectiveCellRange(context.request.viewId)) return;
      void deliver({ text: state.getSelectedCellsText(context.request.viewId, source.rows) });
      return;
    }
    case 'copy-in':
      void copyCells(context, (source, range) => inCondition(source, range, displayColumnIndexes));
      return;
    case 'copy-update-cells':
      void copyCells(context, (source, range) => updateForCells(source, quotedTableOf(context), range, displayColumnIndexes));
      return;
    case 'filter':
    case 'exclude':
      void filterByCells(context, action === 'exclude');
      return;
    case 'view-row':
      viewRow(context);
      return;
    case 'copy-insert':
      void copyRows(context, 'insert');
      return;
    case 'copy-update-row':
      void copyRows(context, 'update');
      return;
    case 'copy-delete':
      void copyRows(context, 'delete');
  }
}

function label(action: GridMenuAction): string {
  if (action === 'view-row') {
    const shortcut = getShortcut('viewRowDetails');
    if (shortcut) return i18next.t('contextMenu.viewRowDataWithShortcut', { shortcut: formatShortcutForDisplay(shortcut) });
  }
  return i18next.t(MENU_LABEL_KEYS[action] as 'contextMenu.copy');
}

function entries(context: MenuContext, kind: 'cell' | 'row'): MenuEntry[] {
  const lines = gridMenuLines({
    kind,
    onCell: context.request.displayColumn !== null,
    hasTable: !!context.request.view.tableName,
    canFilter: canFilter(context),
  });
  return lines.map((line): MenuEntry =>
    'separator' in line
      ? { kind: 'separator' }
      : { kind: 'item', label: label(line.id), testId: `grid-menu-${line.id}`, onSelect: () => runAction(context, line.id) },
  );
}

function windowBox() {
  return { width: window.innerWidth, height: window.innerHeight };
}

/** Right click on a row number or cell of a table view. */
export function openRowContextMenu(projectId: string, request: GridMenuRequest): void {
  closeContextMenu();
  clearPageSelection();
  const store = selectionStores.get(projectId).getState();
  const before = store.selectionOf(request.viewId);
  const rowCount = request.view.result?.rows.length ?? 0;
  const targets = rowMenuTargets(
    { selectedRows: [...before.selectedRows], range: normalizeRange(before.selectedCellRange) },
    { row: request.rowIndex, column: request.displayColumn },
    rowCount,
  );
  if (request.displayColumn !== null) store.focusCellIfOutside(request.viewId, request.rowIndex, request.displayColumn);
  else {
    store.setSelection(request.viewId, {
      ...store.selectionOf(request.viewId),
      selectedCellRange: null,
      selectedRows: new Set(targets.selection.selectedRows),
    });
  }
  const onCell = request.displayColumn !== null;
  const box = onCell ? ROW_MENU_ON_CELL : ROW_MENU_ON_NUMBER;
  const at = menuPosition(request, windowBox(), box);
  store.setContextMenu({
    ...at,
    tabId: request.viewId,
    rowIndexes: targets.rowIndexes,
    clickedRowIndex: request.rowIndex,
    displayRowIndex: request.displayRowNumber,
    tableName: request.view.tableName ?? '',
    dbName: request.view.dbName ?? '',
    showCellItems: onCell,
  });
  const context: MenuContext = { projectId, request, menuRows: targets.rowIndexes };
  openContextMenu({ owner: GRID_MENU_OWNER, ...at, ...box, entries: entries(context, 'row') });
}

/** Right click on a cell of a console result. */
export function openCellContextMenu(projectId: string, request: GridMenuRequest): void {
  if (request.displayColumn === null) return;
  closeContextMenu();
  clearPageSelection();
  const store = selectionStores.get(projectId).getState();
  store.setSelection(request.viewId, { ...store.selectionOf(request.viewId), selectedRows: new Set() });
  store.focusCellIfOutside(request.viewId, request.rowIndex, request.displayColumn);
  const at = menuPosition(request, windowBox(), CELL_MENU);
  store.setCellContextMenu({
    ...at,
    tabId: request.viewId,
    clickedRowIndex: request.rowIndex,
    displayRowIndex: request.displayRowNumber,
  });
  const context: MenuContext = { projectId, request, menuRows: [request.rowIndex] };
  openContextMenu({ owner: GRID_MENU_OWNER, ...at, ...CELL_MENU, entries: entries(context, 'cell') });
}
