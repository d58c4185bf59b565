// What the console, the table view and the grid menus use from the results panel.

export { ResultsPanel } from './ResultsPanel.tsx';
export type * from './types.ts';
export { resultDialogStores, rowDataRequest, type CellViewMode, type RowDataRequest, type SelectedCell } from './dialogStore.ts';
export { copyToClipboard } from './clipboard.ts';
export { isTruncatedPreview, previewByteCount } from './truncated.ts';
export { tableCountQuery, consoleCountQuery } from './countQuery.ts';
export { computeDisplayOrder } from './displayOrder.ts';
export { scrollGridToColumn, getGridHandle } from '../grid/gridHandles.ts';
export { forgetScrollPositions } from '../grid/scrollMemory.ts';
