// The columns the column jump offers and their order, from the active result of a tab.

import type { WorkspaceTab } from '../shell/workspace/workspaceTab.ts';
import { matchScore, searchTokens } from '../ui/search/index.ts';

export interface JumpColumn {
  name: string;
  /** The column's definition from the result's details, else its type; '' when unknown. */
  definition: string;
  /** Position in the result. */
  index: number;
}

export interface JumpSource {
  /** The grid that shows the result: the table tab, or the script tab's active result tab. */
  viewId: string;
  columns: JumpColumn[];
}

function detailOf(details: unknown, name: string): string | undefined {
  if (!details || typeof details !== 'object') return undefined;
  const value = (details as Record<string, unknown>)[name];
  return typeof value === 'string' && value ? value : undefined;
}

/** The active result's visible columns, or null when the tab shows no columns. */
export function jumpSourceOf(tab: WorkspaceTab | null): JumpSource | null {
  if (!tab) return null;
  const view =
    tab.type === 'script'
      ? (tab.resultTabs ?? []).find((result) => result.id === tab.activeResultTabId)
      : tab.type === 'table'
        ? tab
        : undefined;
  const result = view?.result;
  if (!view || !result || result.columns.length === 0) return null;
  const hidden = new Set(view.hiddenColumnIndexes ?? []);
  const columns: JumpColumn[] = [];
  result.columns.forEach((name, index) => {
    if (hidden.has(index)) return;
    columns.push({ name, index, definition: detailOf(view.columnDetails, name) ?? result.columnTypes[name] ?? '' });
  });
  return columns.length > 0 ? { viewId: view.id, columns } : null;
}

/** Columns whose name holds every token: best score, then earliest match, then result order. */
export function rankColumns(columns: readonly JumpColumn[], query: string): JumpColumn[] {
  const tokens = searchTokens(query);
  if (tokens.length === 0) return [...columns];
  const scored: { column: JumpColumn; score: number; position: number }[] = [];
  for (const column of columns) {
    const match = matchScore(column.name, tokens);
    if (match) scored.push({ column, ...match });
  }
  scored.sort((a, b) => b.score - a.score || a.position - b.position || a.column.index - b.column.index);
  return scored.map((entry) => entry.column);
}
