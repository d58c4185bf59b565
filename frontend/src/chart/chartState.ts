// The chart choices of one results panel. They survive closing the dialog; a new result resets
// them, except one that a refresh from the dialog brought, which keeps what still fits.

import { axesAfterRefresh, defaultAxes, type Axes } from './chartData.ts';

export type ChartType = 'line' | 'bar' | 'pie';

export interface ChartState {
  chartType: ChartType;
  xAxisCol: string;
  yAxisCols: string[];
  xMenuOpen: boolean;
  yMenuOpen: boolean;
  hiddenSeries: string[];
  hiddenSlices: string[];
  generated: boolean;
  lastRefresh: number | null;
  refreshing: boolean;
  refreshError: string | null;
}

export const INITIAL_CHART_STATE: ChartState = {
  chartType: 'line',
  xAxisCol: '',
  yAxisCols: [],
  xMenuOpen: false,
  yMenuOpen: false,
  hiddenSeries: [],
  hiddenSlices: [],
  generated: false,
  lastRefresh: null,
  refreshing: false,
  refreshError: null,
};

/** The state for a new result (or new columns). */
export function withNewResult(state: ChartState, columns: readonly string[], numeric: readonly string[], fromRefresh: boolean): ChartState {
  if (!fromRefresh) {
    const axes = defaultAxes(columns, numeric);
    return { ...state, xAxisCol: axes.x, yAxisCols: axes.y, hiddenSeries: [], hiddenSlices: [], generated: false, lastRefresh: null };
  }
  const axes: Axes = axesAfterRefresh({ x: state.xAxisCol, y: state.yAxisCols }, columns, numeric);
  return { ...state, xAxisCol: axes.x, yAxisCols: axes.y, hiddenSeries: [], hiddenSlices: [], generated: axes.x !== '' && axes.y.length > 0 };
}

/** Ticks or clears a Y column (kept in the order ticked). */
export function toggleY(state: ChartState, column: string): ChartState {
  const yAxisCols = state.yAxisCols.includes(column) ? state.yAxisCols.filter((name) => name !== column) : [...state.yAxisCols, column];
  return { ...state, yAxisCols, generated: false, yMenuOpen: false };
}

export function toggled(list: readonly string[], name: string): string[] {
  return list.includes(name) ? list.filter((item) => item !== name) : [...list, name];
}

export function canGenerate(state: ChartState, rowCount: number): boolean {
  return rowCount > 0 && state.xAxisCol !== '' && state.yAxisCols.length > 0;
}
