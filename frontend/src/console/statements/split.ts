import { scanHardStatements, type HardSplit } from '../../sql/index.ts';
import { softPieces } from './softStarts.ts';
import type { StatementRange } from './types.ts';

export interface SplitStatement {
  range: StatementRange;
  /** The soft pieces of the statement in text order; empty when it stays whole. */
  pieces: StatementRange[];
}

const NO_PIECES: StatementRange[] = [];

/** Hard statement `k` of a scan with its soft pieces. */
export function statementWithPieces(text: string, split: HardSplit, k: number, softStarts: boolean): SplitStatement {
  const info = softStarts ? split.soft.get(k) : undefined;
  const start = split.from[k]!;
  const end = split.to[k]!;
  return {
    range: { hitFrom: split.hitFrom[k]!, from: start, to: end, sql: text.slice(start, end) },
    pieces: (info && softPieces(text, info)) ?? NO_PIECES,
  };
}

export function splitWithPieces(text: string, softStarts: boolean): SplitStatement[] {
  const split = scanHardStatements(text);
  return split.from.map((_, k) => statementWithPieces(text, split, k, softStarts));
}

/** The statements of a text in order; with soft starts, statements written without semicolons one per line are told apart. */
export function splitStatements(text: string, softStarts = true): StatementRange[] {
  const { hitFrom, from, to, soft } = scanHardStatements(text);
  const out: StatementRange[] = [];
  for (let k = 0; k < from.length; k++) {
    const info = softStarts ? soft.get(k) : undefined;
    const pieces = info ? softPieces(text, info) : null;
    if (pieces !== null) {
      for (const piece of pieces) out.push(piece);
    } else {
      const start = from[k]!;
      const end = to[k]!;
      out.push({ hitFrom: hitFrom[k]!, from: start, to: end, sql: text.slice(start, end) });
    }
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
