import { describe, expect, it } from 'vitest';
import { cellMouseDown, EMPTY_SELECTION, focusCellIfOutside, normalizeRange, rowClick, rowForRowData, type ViewSelection } from './selectionModel.ts';
import { selectionStores } from './selectionStore.ts';

const none = { shiftKey: false, ctrlKey: false, metaKey: false };
const shift = { ...none, shiftKey: true };
const ctrl = { ...none, ctrlKey: true };
const meta = { ...none, metaKey: true };

function clicks(sequence: [number, typeof none][]): ViewSelection {
  return sequence.reduce((state, [row, mods]) => rowClick(state, row, mods), EMPTY_SELECTION);
}

describe('row clicks', () => {
  it.each([
    ['a plain click selects one row', [[4, none]], [4]],
    ['another plain click replaces it', [[4, none], [7, none]], [7]],
    ['shift selects the span from the last click', [[7, none], [4, shift]], [4, 5, 6, 7]],
    ['ctrl toggles', [[2, none], [5, ctrl], [2, ctrl]], [5]],
    ['meta toggles like ctrl', [[2, none], [5, meta]], [2, 5]],
    ['shift with ctrl adds the span to the selection', [[1, none], [3, ctrl], [5, { ...shift, ctrlKey: true }]], [1, 3, 4, 5]],
    ['shift without a previous click selects the row alone', [[3, shift]], [3]],
  ] as const)('%s', (_, sequence, rows) => {
    const state = clicks(sequence as unknown as [number, typeof none][]);
    expect([...state.selectedRows].sort((a, b) => a - b)).toEqual(rows);
    expect(state.selectedCellRange).toBeNull();
  });
});

describe('cell presses', () => {
  it('a press selects one cell, sets the anchor and starts a drag; shift-press spans from the anchor without a drag', () => {
    const first = cellMouseDown(rowClick(EMPTY_SELECTION, 9, none), 2, 1, none);
    expect(first.drag).toBe(true);
    expect(first.state.selectedRows.size).toBe(0);
    const second = cellMouseDown(first.state, 6, 4, shift);
    expect(second.drag).toBe(false);
    expect(normalizeRange(second.state.selectedCellRange)).toEqual({ minRow: 2, maxRow: 6, minCol: 1, maxCol: 4 });
    const third = cellMouseDown(second.state, 0, 0, shift);
    expect(normalizeRange(third.state.selectedCellRange)).toEqual({ minRow: 0, maxRow: 2, minCol: 0, maxCol: 1 });
  });

  it('without an anchor the range start serves as one', () => {
    const state: ViewSelection = { ...EMPTY_SELECTION, selectedCellRange: { startRow: 3, startCol: 3, endRow: 4, endCol: 4 } };
    expect(cellMouseDown(state, 1, 1, shift).state.selectedCellRange).toEqual({ startRow: 3, startCol: 3, endRow: 1, endCol: 1 });
  });

  it.each([
    [[1, 1], { startRow: 0, startCol: 0, endRow: 2, endCol: 2 }],
    [[5, 1], { startRow: 5, startCol: 1, endRow: 5, endCol: 1 }],
  ])('a context click on %j keeps or moves the range', ([row, col], expected) => {
    const state: ViewSelection = { ...EMPTY_SELECTION, selectedCellRange: { startRow: 0, startCol: 0, endRow: 2, endCol: 2 } };
    expect(focusCellIfOutside(state, row!, col!).selectedCellRange).toEqual(expected);
  });

  it.each([
    ['the range end row', { ...EMPTY_SELECTION, selectedCellRange: { startRow: 1, startCol: 0, endRow: 8, endCol: 0 }, selectedRows: new Set([2]) }, 8],
    ['the smallest selected row', { ...EMPTY_SELECTION, selectedRows: new Set([9, 4, 6]), lastClickedRow: 9 }, 4],
    ['the last clicked row', { ...EMPTY_SELECTION, lastClickedRow: 3 }, 3],
    ['nothing', EMPTY_SELECTION, null],
  ])('row data opens for %s', (_, state, expected) => {
    expect(rowForRowData(state)).toBe(expected);
  });
});

describe('selection store', () => {
  it('drag extends the range only for the dragging view and ends on release', () => {
    const store = selectionStores.get('p-drag').getState();
    expect(store.handleCellMouseDown({ ...none, button: 2 }, 1, 1, 'v')).toBe(false);
    expect(store.handleCellMouseDown({ ...none, button: 0 }, 1, 1, 'v')).toBe(true);
    store.handleCellMouseEnter(4, 2, 'other');
    store.handleCellMouseEnter(4, 2, 'v');
    expect(selectionStores.get('p-drag').getState().getEffectiveCellRange('v')).toEqual({ minRow: 1, maxRow: 4, minCol: 1, maxCol: 2 });
    store.endDrag();
    store.handleCellMouseEnter(9, 9, 'v');
    expect(selectionStores.get('p-drag').getState().isCellInSelectedRange('v', 9, 9)).toBe(false);
  });

  it('copies the range by row index with display columns mapped to result columns', () => {
    const store = selectionStores.get('p-copy').getState();
    store.setDisplayColumnIndexes('v', [2, 0]);
    store.handleCellMouseDown({ ...none, button: 0 }, 3, 0, 'v');
    store.handleCellMouseDown({ ...shift, button: 0 }, 1, 1, 'v');
    const rows = [
      ['a0', 'b0', 'c0'],
      ['a1', null, { j: 1 }],
      ['a2', 'b2', 'c\t2'],
      ['a3', 'b3', 3],
    ];
    expect(store.getSelectedCellsText('v', rows)).toBe('{"j":1}\ta1\nc\t2\ta2\n3\ta3');
    expect(store.getSelectedCellsText('v', rows.slice(0, 2))).toBe('{"j":1}\ta1');
  });

  it('forgets closed views', () => {
    const store = selectionStores.get('p-close').getState();
    store.handleRowClick(none, 1, 'a');
    store.handleRowClick(none, 2, 'b');
    store.clearByIds(['a']);
    const state = selectionStores.get('p-close').getState();
    expect(state.views.a).toBeUndefined();
    expect([...state.selectionOf('b').selectedRows]).toEqual([2]);
  });
});
