// Match counting for the search panel: up to a cap, and which match the selection is on.

import type { SearchQuery } from '@codemirror/search';
import type { EditorState } from '@codemirror/state';

export const MATCH_COUNT_CAP = 1000;

export interface MatchCount {
  /** 1-based number of the match the main selection covers exactly; 1 when it covers none. */
  current: number;
  total: number;
  /** Counting stopped at the cap with more matches left. */
  capped: boolean;
}

/** Null when there is nothing to count: no find text, a pattern that does not compile, no match. */
export function countMatches(state: EditorState, query: SearchQuery, cap = MATCH_COUNT_CAP): MatchCount | null {
  if (!query.search || !query.valid) return null;
  const main = state.selection.main;
  const cursor = query.getCursor(state);
  let total = 0;
  let current = 0;
  let capped = false;
  for (let step = cursor.next(); !step.done; step = cursor.next()) {
    if (total === cap) {
      capped = true;
      break;
    }
    total += 1;
    if (current === 0 && step.value.from === main.from && step.value.to === main.to) current = total;
  }
  if (total === 0) return null;
  return { current: current || 1, total, capped };
}

/** "3/12", "1/1000+", or the no-match text. */
export function matchCounterText(count: MatchCount | null, noMatches: string): string {
  if (!count) return noMatches;
  return `${count.current}/${count.total}${count.capped ? '+' : ''}`;
}
