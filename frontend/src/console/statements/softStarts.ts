import type { HardStatement, SoftCandidate } from './hardSplit.ts';
import type { StatementRange } from './types.ts';

const EXPLAINABLE = new Set(['SELECT', 'WITH', 'INSERT', 'UPDATE', 'DELETE', 'MERGE', 'CREATE', 'ALTER', 'DROP']);
const EXPLAIN_WORDS = new Set(['EXPLAIN', 'DESCRIBE', 'DESC']);
const WITH_BODIES = new Set(['SELECT', 'INSERT', 'UPDATE', 'DELETE', 'MERGE']);
const SET_OPERATORS = new Set(['UNION', 'INTERSECT', 'EXCEPT', 'MINUS']);
const CREATE_PARTS = new Set(['SELECT', 'WITH', 'BEGIN', 'DECLARE']);
const ALTER_PARTS = new Set(['ADD', 'ALTER', 'COMMENT', 'DROP', 'MODIFY', 'RENAME', 'SET']);
const MERGE_ACTIONS = new Set(['INSERT', 'UPDATE', 'DELETE']);

/** EXPLAIN SELECT … behaves like the SELECT it explains. */
function explained(candidate: SoftCandidate): string | null {
  const next = candidate.nextWord;
  return EXPLAIN_WORDS.has(candidate.keyword) && next !== null && EXPLAINABLE.has(next) ? next : null;
}

function continuesSetOperation(words: readonly string[]): boolean {
  const last = words[words.length - 1] ?? '';
  if (SET_OPERATORS.has(last)) return true;
  return (last === 'ALL' || last === 'DISTINCT') && SET_OPERATORS.has(words[words.length - 2] ?? '');
}

function continuesMerge(keyword: string, words: readonly string[]): boolean {
  const last = words[words.length - 1];
  if (!words.includes('MATCHED')) return false;
  if (MERGE_ACTIONS.has(keyword)) return last === 'THEN' && words.includes('WHEN');
  return keyword === 'SET' && last === 'UPDATE' && words.includes('THEN');
}

/**
 * Divides one hard statement at lines that start a new statement without a semicolon
 * before them. Returns null when the statement stays whole.
 */
export function softPieces(text: string, statement: HardStatement): StatementRange[] | null {
  const { candidates } = statement;
  if (candidates.length <= 1) return null;
  const head = candidates[0]?.from === statement.from ? candidates[0] : undefined;
  let first: string | null = head?.keyword ?? null;
  let effective: string | null = head ? (explained(head) ?? head.keyword) : null;
  let explainedAtStart = head !== undefined && explained(head) !== null;
  let withBodySeen = false;
  let explainedSeen = false;
  const startsWithMerge = first === 'MERGE';
  const startsWithAlterTable = first === 'ALTER' && head?.nextWord === 'TABLE';
  const starts: SoftCandidate[] = [];

  for (const candidate of candidates) {
    if (candidate === head) continue;
    // A routine's body is part of its definition: running one of its lines on its own
    // would execute it instead of defining it.
    if (statement.routine && (statement.routineBodyEnd < 0 || candidate.from < statement.routineBodyEnd)) continue;
    const keyword = candidate.keyword;
    const words = candidate.recentWords;
    if (!withBodySeen && (first === 'WITH' || (first === 'INSERT' && effective === 'WITH')) && WITH_BODIES.has(keyword)) {
      withBodySeen = true;
      continue;
    }
    if ((keyword === 'SELECT' || keyword === 'WITH') && continuesSetOperation(words)) continue;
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
    if (effective === 'MERGE' && startsWithMerge && continuesMerge(keyword, words)) continue;
    if (effective === 'ALTER') {
      if (startsWithAlterTable && keyword === 'TRUNCATE' && candidate.nextWord === 'PARTITION') continue;
      if (ALTER_PARTS.has(keyword)) continue;
    }
    starts.push(candidate);
    first = keyword;
    effective = explained(candidate) ?? keyword;
    explainedAtStart = effective !== keyword;
    withBodySeen = false;
    explainedSeen = false;
  }
  if (starts.length === 0) return null;

  const pieces: StatementRange[] = [];
  const add = (hitFrom: number, from: number, to: number): void => {
    if (to > from) pieces.push({ hitFrom, from, to, sql: text.slice(from, to) });
  };
  let start = { hitFrom: statement.hitFrom, from: statement.from };
  for (const next of starts) {
    add(start.hitFrom, start.from, next.prevEnd);
    start = { hitFrom: next.lineStart, from: next.from };
  }
  add(start.hitFrom, start.from, statement.to);
  return pieces;
}
