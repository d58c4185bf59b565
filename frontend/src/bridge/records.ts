// Records that cross the bridge, one shape each; JSON keys are the backend's.

import { bool, json, list, map, number, optional, record, text, type Infer } from './shape.ts';

export const connectionConfigShape = record({
  id: text,
  baseConnId: optional(text),
  name: text,
  host: text,
  port: text,
  user: text,
  password: text,
  dbname: text,
  color: optional(text),
  isReadOnly: optional(bool),
  lastAccessed: optional(number),
  starredDatabases: optional(list(text)),
  recentDatabases: optional(map(number)),
  useSsh: bool,
  sshHost: text,
  sshPort: text,
  sshUser: text,
  sshKeyPath: text,
  sshPassword: text,
});
export interface ConnectionConfig extends Infer<typeof connectionConfigShape> {}

export const queryResultShape = record({
  rawValuesRequired: optional(bool),
  rowTokens: optional(list(text)),
  columnTypeNames: optional(list(text)),
  rowsTruncated: bool,
  sourceQuery: optional(text),
  sourceDatabase: optional(text),
  sourceConnectionId: optional(text),
  columns: list(text),
  columnTypes: map(text),
  // Display values: null, numbers and texts as the backend rendered them.
  rows: list(list(json)),
  error: text,
  warning: text,
  time: number,
  rowsAffected: number,
  isExec: bool,
});
export interface QueryResult extends Infer<typeof queryResultShape> {}

export const dbObjectShape = record({
  database: text,
  schema: optional(text),
  name: text,
  kind: text,
});
export interface DBObject extends Infer<typeof dbObjectShape> {}

export const foreignKeyShape = record({
  name: text,
  database: text,
  table: text,
  column: text,
  referencedDb: text,
  referencedTable: text,
  referencedColumn: text,
});
export interface ForeignKey extends Infer<typeof foreignKeyShape> {}

export const exportProgressEventShape = record({
  exportId: text,
  phase: text,
  rowsExported: number,
  message: optional(text),
});
export interface ExportProgressEvent extends Infer<typeof exportProgressEventShape> {}

export const exportFileResultShape = record({
  filePath: text,
  rowsExported: number,
  timeMs: number,
  error: text,
});
export interface ExportFileResult extends Infer<typeof exportFileResultShape> {}

export const resultExportSelectionShape = record({
  index: number,
  token: text,
});
export interface ResultExportSelection extends Infer<typeof resultExportSelectionShape> {}

export const resultExportRequestShape = record({
  connectionId: text,
  database: text,
  query: text,
  filePath: text,
  format: text,
  exportId: text,
  useSnapshot: bool,
  columns: list(text),
  rows: list(list(json)),
  selection: list(resultExportSelectionShape),
});
export interface ResultExportRequest extends Infer<typeof resultExportRequestShape> {}

export const databaseImportResultShape = record({
  statementsExecuted: number,
});
export interface DatabaseImportResult extends Infer<typeof databaseImportResultShape> {}

export const historyEntryRecordShape = record({
  id: text,
  connectionId: text,
  query: text,
  timestamp: number,
  db: text,
  status: text,
  rows: number,
  timeMs: number,
  remarks: optional(text),
});
export interface HistoryEntryRecord extends Infer<typeof historyEntryRecordShape> {}

export const recentDatabaseRecordShape = record({
  connectionId: text,
  database: text,
  openedAt: number,
});
export interface RecentDatabaseRecord extends Infer<typeof recentDatabaseRecordShape> {}

export const savedSqlFolderRecordShape = record({
  id: text,
  connectionId: text,
  parentFolderId: optional(text),
  name: text,
  orderIndex: number,
  createdAt: number,
  updatedAt: number,
});
export interface SavedSqlFolderRecord extends Infer<typeof savedSqlFolderRecordShape> {}

export const savedSqlFileRecordShape = record({
  id: text,
  connectionId: text,
  folderId: optional(text),
  name: text,
  databaseName: text,
  sqlText: text,
  sqlLoaded: bool,
  orderIndex: number,
  createdAt: number,
  updatedAt: number,
});
export interface SavedSqlFileRecord extends Infer<typeof savedSqlFileRecordShape> {}

export const savedSqlLibraryRecordShape = record({
  folders: list(savedSqlFolderRecordShape),
  files: list(savedSqlFileRecordShape),
});
export interface SavedSqlLibraryRecord extends Infer<typeof savedSqlLibraryRecordShape> {}

export const whereFilterHistoryRecordShape = record({
  id: text,
  connectionId: text,
  databaseName: text,
  tableName: text,
  conditionText: text,
  usedAt: number,
});
export interface WhereFilterHistoryRecord extends Infer<typeof whereFilterHistoryRecordShape> {}

export const updateInfoShape = record({
  currentVersion: text,
  latestVersion: text,
  updateAvailable: bool,
  changelog: text,
  changelogs: optional(map(text)),
  publishedAt: text,
  downloadURL: text,
  releasePageURL: text,
  platform: text,
});
export interface UpdateInfo extends Infer<typeof updateInfoShape> {}

export const downloadProgressShape = record({
  status: text,
  downloaded: number,
  total: number,
  percent: number,
  speed: number,
  speedText: text,
  filePath: text,
  error: optional(text),
  version: text,
});
export interface DownloadProgress extends Infer<typeof downloadProgressShape> {}

/** Payload shapes of the backend's events, for listeners that want them rebuilt. */
export const eventPayloadShapes = {
  time: text,
  'export-progress': exportProgressEventShape,
  'update:available': updateInfoShape,
  'update:download-progress': downloadProgressShape,
} as const;
