import { RECENT_MATCHED, RECENT_THEN, RECENT_WHEN, type SoftCandidate, type SoftStatement } from '../../sql/index.ts';
import type { StatementRange } from './types.ts';

const EXPLAINABLE = new Set(['SELECT', 'WITH', 'INSERT', 'UPDATE', 'DELETE', 'MERGE', 'CREATE', 'ALTER', 'DROP']);
const EXPLAIN_WORDS = new Set(['EXPLAIN', 'DESCRIBE', 'DESC']);
const WITH_BODIES = new Set(['SELECT', 'INSERT', 'UPDATE', 'DELETE', 'MERGE']);
const SET_OPERATORS = new Set(['UNION', 'INTERSECT', 'EXCEPT', 'MINUS']);
const CREATE_PARTS = new Set(['SELECT', 'WITH', 'BEGIN', 'DECLARE']);
const ALTER_PARTS = new Set(['ADD', 'ALTER', 'COMMENT', 'DROP', 'MODIFY', 'RENAME', 'SET']);
const MERGE_ACTIONS = new Set(['INSERT', 'UPDATE', 'DELETE']);

/** EXPLAIN SELECT … behaves like the SELECT it explains. */
function explained(keyword: string, next: string | null): string | null {
  return EXPLAIN_WORDS.has(keyword) && next !== null && EXPLAINABLE.has(next) ? next : null;
}

function continuesSetOperation(candidate: SoftCandidate): boolean {
  const last = candidate.lastWord;
  if (SET_OPERATORS.has(last)) return true;
  return (last === 'ALL' || last === 'DISTINCT') && SET_OPERATORS.has(candidate.wordBefore);
}

function continuesMerge(candidate: SoftCandidate): boolean {
  const { keyword, lastWord, recentMerge } = candidate;
  if ((recentMerge & RECENT_MATCHED) === 0) return false;
  if (MERGE_ACTIONS.has(keyword)) return lastWord === 'THEN' && (recentMerge & RECENT_WHEN) !== 0;
  return keyword === 'SET' && lastWord === 'UPDATE' && (recentMerge & RECENT_THEN) !== 0;
}

/**
 * Divides one hard statement at lines that start a new statement without a semicolon
 * before them. Returns null when the statement stays whole.
 */
export function softPieces(text: string, statement: SoftStatement): StatementRange[] | null {
  const { candidates, head } = statement;
  if (candidates.length + (head === null ? 0 : 1) <= 1) return null;
  let first = head;
  let effective = head === null ? null : (explained(head, statement.headNext) ?? head);
  let explainedAtStart = effective !== head;
  let withBodySeen = false;
  let explainedSeen = false;
  const startsWithMerge = head === 'MERGE';
  const startsWithAlterTable = head === 'ALTER' && statement.headNext === 'TABLE';
  const starts: SoftCandidate[] = [];

  for (const candidate of candidates) {
    const keyword = candidate.keyword;
    if (!withBodySeen && (first === 'WITH' || (first === 'INSERT' && effective === 'WITH')) && WITH_BODIES.has(keyword)) {
      withBodySeen = true;
      continue;
    }
    if ((keyword === 'SELECT' || keyword === 'WITH') && continuesSetOperation(candidate)) continue;
    if (!explainedSeen && EXPLAINABLE.has(keyword) && (first === 'EXPLAIN' || explainedAtStart)) {
      explainedSeen = true;
      effective = keyword;
      continue;
    }
    if (effective === 'CREATE' && CREATE_PARTS.has(keyword)) continue;
    if (effective === 'INSERT' && (keyword === 'SELECT' || keyword === 'WITH')) {
      effective = keyword;
      if (keyword === 'WITH') withBodySeen = false;
      continue;
    }
    if (effective === 'UPDATE' && keyword === 'SET') continue;
    if (effective === 'MERGE' && startsWithMerge && continuesMerge(candidate)) continue;
    if (effective === 'ALTER') {
      if (startsWithAlterTable && keyword === 'TRUNCATE' && candidate.nextWord === 'PARTITION') continue;
      if (ALTER_PARTS.has(keyword)) continue;
    }
    starts.push(candidate);
    first = keyword;
    effective = explained(keyword, candidate.nextWord) ?? keyword;
    explainedAtStart = effective !== keyword;
    withBodySeen = false;
    explainedSeen = false;
  }
  if (starts.length === 0) return null;

  const pieces: StatementRange[] = [];
  let hitFrom = statement.hitFrom;
  let from = statement.from;
  for (let k = 0; k <= starts.length; k++) {
    const next = starts[k];
    const to = next === undefined ? statement.to : next.prevEnd;
    if (to > from) pieces.push({ hitFrom, from, to, sql: text.slice(from, to) });
    if (next !== undefined) {
      hitFrom = next.lineStart;
      from = next.from;
    }
  }
  return pieces;
}
