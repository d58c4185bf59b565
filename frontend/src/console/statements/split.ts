import { scanHardStatements, type HardStatement } from './hardSplit.ts';
import { softPieces } from './softStarts.ts';
import type { StatementRange } from './types.ts';

export interface SplitStatement {
  range: StatementRange;
  /** The soft pieces of the statement in text order; empty when it stays whole. */
  pieces: StatementRange[];
}

function rangeOf(text: string, statement: HardStatement): StatementRange {
  const { hitFrom, from, to } = statement;
  return { hitFrom, from, to, sql: text.slice(from, to) };
}

export function splitWithPieces(text: string, softStarts: boolean): SplitStatement[] {
  return scanHardStatements(text).map((statement) => ({
    range: rangeOf(text, statement),
    pieces: softStarts ? (softPieces(text, statement) ?? []) : [],
  }));
}

/** The statements of a text in order; with soft starts, statements written without semicolons one per line are told apart. */
export function splitStatements(text: string, softStarts = true): StatementRange[] {
  const out: StatementRange[] = [];
  for (const { range, pieces } of splitWithPieces(text, softStarts)) {
    if (pieces.length === 0) out.push(range);
    else for (const piece of pieces) out.push(piece);
  }
  return out;
}

export function splitStatementTexts(text: string, softStarts = true): string[] {
  const out: string[] = [];
  for (const { sql } of splitStatements(text, softStarts)) {
    const trimmed = sql.trim();
    if (trimmed !== '') out.push(trimmed);
  }
  return out;
}
