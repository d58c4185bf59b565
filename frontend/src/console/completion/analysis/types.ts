// The record the analysis hands to the completion sources. It knows nothing of the database.

/** One output column of a virtual source: a name, a nested source whose columns all count, or unknown. */
export type ProjectionEntry = string | SourceRecord | null;

export interface SourceRecord {
  name: string;
  schema?: string;
  alias?: string;
  virtual: boolean;
  projection?: ProjectionEntry[];
  /** Filled in by the completion sources: the schema is the current database and unambiguous. */
  omitSchemaInReference?: boolean;
  /** Filled in by the completion sources: some output column of a virtual source is unknown. */
  incompleteProjection?: boolean;
}

export interface UsingMerge {
  from: number;
  split: number;
  to: number;
  columns: string[];
}

export type StatementKind = 'select' | 'insert' | 'update' | 'delete' | 'create' | 'alter' | 'drop' | 'unknown';
export type ContextKind = 'schema' | 'table' | 'alias_column' | 'column' | 'keyword';

export interface CompletionContext {
  prefix: string;
  qualifier: string | null;
  qualifierParts: string[];
  suggestTables: boolean;
  suggestColumns: boolean;
  suggestKeywords: boolean;
  suggestFunctions: boolean;
  suggestRoutines: boolean;
  suggestJoinConditions: boolean;
  exclusiveTableSuggestions: boolean;
  exclusiveColumnSuggestions: boolean;
  exclusiveRoutineSuggestions: boolean;
  prioritizeSelectAliases: boolean;
  selectAliases: string[];
  referencedTables: SourceRecord[];
  joinTables: SourceRecord[] | null;
  joinRightTableCount: number | null;
  joinUsing: { usedColumns: string[]; merges: UsingMerge[] } | null;
  selectOutputOnly: boolean;
  insertTable: string | null;
  insertSchema: string | null;
  insertColumns: string[];
  statementKind: StatementKind;
  tableTriggerWord: string | null;
  isGroupBy: boolean;
  nonAggregatedSelectColumns: string[];
  comparisonLeftColumn: string | null;
  /** What qualifies that column when it is written as alias.column or table.column. */
  comparisonLeftQualifier: string | null;
  onStar: boolean;
  selectListColumnContext: boolean;
  preferredKeywords: string[];
  grammarKeywords: string[];
  updateTarget: { table: string; schema?: string } | null;
  deleteTarget: { table: string; schema?: string } | null;
  autoAliasTableCompletions: boolean;
  contextKind: ContextKind;
}

export interface CompletionAnalysis {
  context: CompletionContext;
  sources: SourceRecord[];
  cteNames: string[];
  from: number;
  to: number;
  quoted: boolean;
  autoOpen: boolean;
}

