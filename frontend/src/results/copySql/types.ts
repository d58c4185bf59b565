// What the copy entries read: the result's columns and rows, the selected rectangle (row
// indexes into `rows`, display positions for columns) and the display-to-source column map.

export interface CopySource {
  columns: readonly string[];
  rows: readonly (readonly unknown[])[];
}

export interface CellRect {
  minRow: number;
  maxRow: number;
  minCol: number;
  maxCol: number;
}

/** The copied text, or why nothing was copied. */
export type CopyOutcome = { text: string } | { refused: 'truncated' | 'nothing' };

export const NOTHING: CopyOutcome = { refused: 'nothing' };
export const TRUNCATED: CopyOutcome = { refused: 'truncated' };
