// Turns what a results view shows into a result export request, deciding whether the rows
// already in hand can be written as they are (snapshot) or the server must run the query again.

import type { QueryResult, ResultExportRequest } from '../bridge/records.ts';
import { isSelectStatement, lastStatementWithoutLimit } from '../console/statements/index.ts';
import { tokenize } from '../sql/index.ts';

export type ResultExportBase = Omit<ResultExportRequest, 'filePath' | 'format' | 'exportId'>;

export const INVALID_SELECTED_ROWS = 'Invalid selected export rows';
export const ROW_IDENTITY_MISSING = 'selected result row identity is missing; refresh the result and try again';

/** Kinds whose display text is not the stored value. */
const RAW_ONLY_TYPES = new Set(['BINARY', 'VARBINARY', 'TINYBLOB', 'BLOB', 'MEDIUMBLOB', 'LONGBLOB', 'BIT', 'GEOMETRY', 'VECTOR']);
/** The shortening marker of a cut cell: "…", a space and "[N bytes]" at the end. */
const SHORTENED = /\u2026 \[\d+ bytes\]$/;

export interface ResultExportSource {
  result: QueryResult;
  /** The query the view shows (result tab query, else tab query, else its export query). */
  shownQuery: string;
  connectionId: string;
  /** Row indexes for "Export selected"; absent for the whole result. */
  selectedRowIndexes?: readonly number[];
}

function validSelection(indexes: readonly number[], rowCount: number): number[] {
  const sorted = [...indexes].sort((a, b) => a - b);
  const bad =
    sorted.length === 0 ||
    sorted.some((index, position) => !Number.isInteger(index) || index < 0 || index >= rowCount || sorted[position - 1] === index);
  if (bad) throw new Error(INVALID_SELECTED_ROWS);
  return sorted;
}

function hasRawOnlyColumn(result: QueryResult): boolean {
  const names = [...(result.columnTypeNames ?? []), ...Object.values(result.columnTypes ?? {})];
  return names.some((name) => RAW_ONLY_TYPES.has(name.trim().toUpperCase()));
}

/** The number after the statement's top-level LIMIT when it is a plain row count, else null. */
function plainTopLevelLimit(sql: string): { present: boolean; count: number | null } {
  const tokens = tokenize(sql);
  let found: { present: boolean; count: number | null } = { present: false, count: null };
  tokens.forEach((token, index) => {
    if (token.depth !== 0 || token.kind !== 'word' || token.text.toUpperCase() !== 'LIMIT') return;
    const value = tokens[index + 1];
    const after = tokens[index + 2];
    const plain = !!value && /^\d+$/.test(value.text) && !(after && (after.text === ',' || after.text.toUpperCase() === 'OFFSET'));
    found = { present: true, count: plain && value ? Number(value.text) : null };
  });
  return found;
}

/** The result holds every row its query yields. */
export function isCompleteResult(result: QueryResult): boolean {
  const source = result.sourceQuery;
  if (!source || result.rowsTruncated) return false;
  if (!isSelectStatement(source)) return true;
  const limit = plainTopLevelLimit(source);
  if (!limit.present) return true;
  return limit.count !== null && result.rows.length < limit.count;
}

export function isShortenedCell(value: unknown): boolean {
  return typeof value === 'string' && SHORTENED.test(value);
}

export function buildResultExportRequest(source: ResultExportSource): ResultExportBase {
  const { result } = source;
  const selected = source.selectedRowIndexes ? validSelection(source.selectedRowIndexes, result.rows.length) : null;
  const rows = (selected ? selected.map((index) => result.rows[index] ?? []) : result.rows).map((row) => [...row]);
  const useSnapshot =
    !hasRawOnlyColumn(result) &&
    !result.rawValuesRequired &&
    !rows.some((row) => row.some(isShortenedCell)) &&
    (selected !== null || isCompleteResult(result));
  const sourceQuery = result.sourceQuery || source.shownQuery;
  let selection: ResultExportRequest['selection'] = [];
  if (selected && !useSnapshot) {
    const tokens = result.rowTokens ?? [];
    selection = selected.map((index) => ({ index, token: tokens[index] ?? '' }));
    if (selection.some((entry) => entry.token === '')) throw new Error(ROW_IDENTITY_MISSING);
  }
  return {
    connectionId: result.sourceConnectionId || source.connectionId,
    database: result.sourceDatabase ?? '',
    query: selected ? sourceQuery : (lastStatementWithoutLimit(sourceQuery) ?? ''),
    columns: [...result.columns],
    rows: useSnapshot ? rows : [],
    selection,
    useSnapshot,
  };
}
