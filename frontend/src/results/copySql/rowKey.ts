// Which columns identify a row in generated UPDATE and DELETE statements: the primary key (all
// its columns) when the result holds it, else a unique key, else every column with LIMIT 1.

import type { CopySource } from './types.ts';

export interface RowKey {
  /** Source column indexes. */
  columns: number[];
  /** False when no key is known: the statement matches all columns and ends in LIMIT 1. */
  unique: boolean;
}

function indexesOf(source: CopySource, names: readonly string[]): number[] | null {
  const lower = source.columns.map((name) => name.toLowerCase());
  const found = names.map((name) => lower.indexOf(name.toLowerCase()));
  return found.length > 0 && found.every((index) => index >= 0) ? found : null;
}

export function rowKey(source: CopySource): RowKey {
  const primary = indexesOf(source, source.primaryKey ?? []);
  if (primary) return { columns: primary, unique: true };
  for (const name of source.uniqueKeys ?? []) {
    const unique = indexesOf(source, [name]);
    if (unique) return { columns: unique, unique: true };
  }
  return { columns: source.columns.map((_, index) => index), unique: false };
}
