// Literals of grid cells in generated SQL: exact bytes for binary and bit values, never the
// replacement characters the grid shows for bytes that are not UTF-8.

import { bitLiteral, hexLiteral, utf8Hex, valueLiteral } from '../../sql/index.ts';
import { cellRef, type CellRef, type CopySource } from './types.ts';
import { cellAt } from './values.ts';

const BINARY_TYPES = new Set(['BINARY', 'VARBINARY', 'TINYBLOB', 'BLOB', 'MEDIUMBLOB', 'LONGBLOB', 'GEOMETRY']);

function typeOf(source: CopySource, column: number): string {
  return (source.columnTypes?.[column] ?? '').trim().toUpperCase();
}

/** Whether the cell's exact bytes are needed in hex to write it: binary and bit columns. */
export function isByteColumn(source: CopySource, column: number): boolean {
  const type = typeOf(source, column);
  return type === 'BIT' || BINARY_TYPES.has(type);
}

/** The shown text may stand for other bytes: the result replaced some, and this text holds U+FFFD. */
function mayHaveLostBytes(source: CopySource, value: unknown): boolean {
  return source.lossy === true && typeof value === 'string' && value.includes('\uFFFD');
}

/** The cell as a SQL literal, or null when its exact bytes must be fetched first. */
export function cellLiteral(source: CopySource, ref: CellRef): string | null {
  const raw = source.rawHex?.get(cellRef(ref));
  const bit = typeOf(source, ref.column) === 'BIT';
  if (raw !== undefined) return raw === null ? 'NULL' : bit ? bitLiteral(raw) : hexLiteral(raw);
  const value = cellAt(source, ref.row, ref.column);
  if (mayHaveLostBytes(source, value)) return null;
  if (typeof value === 'string' && isByteColumn(source, ref.column)) {
    return bit ? bitLiteral(utf8Hex(value)) : hexLiteral(utf8Hex(value));
  }
  return valueLiteral(value);
}

/** Literals of the cells, or the cells that need their exact bytes first. */
export function literalsOf(source: CopySource, refs: readonly CellRef[]): { literals: string[] } | { needsRaw: CellRef[] } {
  const literals: string[] = [];
  const needsRaw: CellRef[] = [];
  for (const ref of refs) {
    const literal = cellLiteral(source, ref);
    if (literal === null) needsRaw.push(ref);
    else literals.push(literal);
  }
  return needsRaw.length > 0 ? { needsRaw } : { literals };
}
