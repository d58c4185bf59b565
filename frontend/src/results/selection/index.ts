export * from './selectionStore.ts';
export { rowForRowData } from './selectionModel.ts';
export { rangeCellsText } from './cellsText.ts';
