// The shown columns of a view in their stored order; the order record is read and written back here.

import { useMemo } from 'react';
import { columnKey, displayColumns, orderColumns, type DisplayColumn } from './columns.ts';
import { syncColumnLayout } from './columnLayout.ts';

export function useDisplayColumns(viewId: string, columns: readonly string[] | undefined, hidden: readonly number[] | undefined): DisplayColumn[] {
  const names = columns ?? [];
  const keysSignature = names.map((n, i) => columnKey(n, i)).join('\u0000');
  const hiddenSignature = (hidden ?? []).join(',');
  return useMemo(() => {
    if (names.length === 0) return [];
    const order = syncColumnLayout(viewId, names.map((n, i) => columnKey(n, i)));
    return orderColumns(displayColumns(names, hidden), order);
    // The signatures stand for the arrays' contents.
  }, [viewId, keysSignature, hiddenSignature]);
}
