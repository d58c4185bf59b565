// Import batches: the statements of a file, 50 to a backend call.

export const IMPORT_BATCH_SIZE = 50;

export interface ImportBatch {
  /** Position of the first statement, counting from 1. */
  from: number;
  /** Position of the last statement. */
  to: number;
  /** The statements, each followed by ";", one per line. */
  sql: string;
}

export function importBatches(statements: readonly string[], size = IMPORT_BATCH_SIZE): ImportBatch[] {
  const batches: ImportBatch[] = [];
  for (let start = 0; start < statements.length; start += size) {
    const part = statements.slice(start, start + size);
    batches.push({ from: start + 1, to: start + part.length, sql: part.map((statement) => `${statement};`).join('\n') });
  }
  return batches;
}

/** The reason the file cannot be imported before anything runs, or null. */
export function importRefusal(statements: readonly string[]): 'empty' | 'delimiter' | null {
  if (statements.length === 0) return 'empty';
  if (statements.some((statement) => statement.trim().toUpperCase().startsWith('DELIMITER '))) return 'delimiter';
  return null;
}
