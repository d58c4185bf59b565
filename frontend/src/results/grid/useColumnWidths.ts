// Column widths of one view: estimated from the data, never shrinking on their own, user sizes kept,
// remembered across visits in the shared width cache.

import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import type { ColumnWidthDensity } from '../../shell/settings/settingsRecord.ts';
import { columnKey } from './columns.ts';
import { MIN_COLUMN_WIDTH } from './constants.ts';
import { measurementSignature, sharedWidthCache, structureSignature } from './widthCache.ts';
import { autoFitColumnWidth, estimateColumnWidth } from './widthEstimate.ts';

export interface WidthState {
  widths: Record<string, number>;
  userSized: ReadonlySet<string>;
}

const EMPTY: WidthState = { widths: {}, userSized: new Set() };

/** One step of width upkeep when the result changes. */
export function nextWidths(
  previous: WidthState,
  columns: readonly string[],
  rows: readonly (readonly unknown[])[],
  density: ColumnWidthDensity,
): WidthState {
  const widths: Record<string, number> = {};
  columns.forEach((name, i) => {
    const key = columnKey(name, i);
    const current = previous.widths[key];
    if (previous.userSized.has(key)) {
      widths[key] = current ?? estimateColumnWidth(name, rows, i, density);
    } else {
      const estimate = estimateColumnWidth(name, rows, i, density);
      widths[key] = current === undefined ? estimate : Math.max(current, estimate);
    }
  });
  const userSized = new Set([...previous.userSized].filter((key) => key in widths));
  return { widths, userSized };
}

export function useColumnWidths(
  viewId: string,
  columns: readonly string[],
  rows: readonly (readonly unknown[])[],
  result: unknown,
  density: ColumnWidthDensity,
) {
  const keys = columns.map((n, i) => columnKey(n, i));
  const structure = structureSignature(keys);
  const measurement = measurementSignature(density);
  const [state, setState] = useState<WidthState>(EMPTY);
  const identity = useRef<{ viewId: string; structure: string; measurement: string } | null>(null);
  const stateRef = useRef(state);
  stateRef.current = state;

  const commit = useCallback(
    (next: WidthState) => {
      setState(next);
      sharedWidthCache.write(viewId, {
        structureSignature: structure,
        measurementSignature: measurement,
        widthsByColumnKey: next.widths,
        userSizedColumnKeys: [...next.userSized],
      });
    },
    [viewId, structure, measurement],
  );

  useLayoutEffect(() => {
    let base = stateRef.current;
    const prev = identity.current;
    if (!prev || prev.viewId !== viewId || prev.structure !== structure || prev.measurement !== measurement) {
      if (prev && prev.viewId === viewId && prev.measurement !== measurement) sharedWidthCache.delete(viewId);
      const hit = sharedWidthCache.read(viewId, structure, measurement);
      base = hit ? { widths: { ...hit.widthsByColumnKey }, userSized: new Set(hit.userSizedColumnKeys) } : EMPTY;
      identity.current = { viewId, structure, measurement };
    }
    commit(nextWidths(base, columns, rows, density));
    // `result` stands for columns and rows: a new result object means new data.
  }, [viewId, structure, measurement, result, commit]);

  const setUserWidth = useCallback(
    (key: string, width: number) => {
      const current = stateRef.current;
      const userSized = new Set(current.userSized);
      userSized.add(key);
      commit({ widths: { ...current.widths, [key]: Math.max(MIN_COLUMN_WIDTH, Math.round(width)) }, userSized });
    },
    [commit],
  );

  const autoFit = useCallback(
    (name: string, sourceIndex: number) => {
      setUserWidth(columnKey(name, sourceIndex), autoFitColumnWidth(name, rows, sourceIndex, density));
    },
    [rows, density, setUserWidth],
  );

  return { ...state, setUserWidth, autoFit };
}
