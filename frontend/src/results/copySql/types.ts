// What the copy entries read: the result's columns and rows, the selected rectangle (row
// indexes into `rows`, display positions for columns) and the display-to-source column map.

export interface CopySource {
  columns: readonly string[];
  rows: readonly (readonly unknown[])[];
  /** Type name per column (BIT, VARBINARY, …); binary values are written as X'…' / b'…'. */
  columnTypes?: readonly string[];
  /** The result replaced bytes that are not UTF-8 in some values (rawValuesRequired). */
  lossy?: boolean;
  /** What the table tab knows of the table's keys. */
  primaryKey?: readonly string[];
  uniqueKeys?: readonly string[];
  /** Exact bytes (hex) fetched for cells whose shown text lost some, by cellRef. */
  rawHex?: ReadonlyMap<string, string | null>;
}

export interface CellRect {
  minRow: number;
  maxRow: number;
  minCol: number;
  maxCol: number;
}

/** A cell by row index and source column index. */
export interface CellRef {
  row: number;
  column: number;
}

export const cellRef = ({ row, column }: CellRef): string => `${row}:${column}`;

/**
 * The copied text (with a note when rows are matched by all their columns), why nothing was
 * copied, or the cells whose exact bytes must be fetched first.
 */
export type CopyOutcome =
  | { text: string; allColumns?: true }
  | { refused: 'truncated' | 'nothing' | 'binary' }
  | { needsRaw: CellRef[] };

export const NOTHING: CopyOutcome = { refused: 'nothing' };
export const TRUNCATED: CopyOutcome = { refused: 'truncated' };
export const BINARY: CopyOutcome = { refused: 'binary' };
