// Every bound method of the backend, declared once. The wrappers below are built from
// this table, and boundMethods is what a test compares with the backend's own table.

import { bindService, listBound, method, type BoundMethod } from './binding.ts';
import type { EnvInfo, OpenFileOptions, SaveFileOptions } from './client.ts';
import {
  connectionConfigShape,
  databaseImportResultShape,
  dbObjectShape,
  downloadProgressShape,
  exportFileResultShape,
  foreignKeyShape,
  historyEntryRecordShape,
  queryResultShape,
  recentDatabaseRecordShape,
  savedSqlLibraryRecordShape,
  updateInfoShape,
  whereFilterHistoryRecordShape,
  type ConnectionConfig,
  type HistoryEntryRecord,
  type ResultExportRequest,
  type SavedSqlFileRecord,
  type SavedSqlFolderRecord,
  type SavedSqlLibraryRecord,
} from './records.ts';
import { bool, list, text } from './shape.ts';

const cancellable = { cancellable: true } as const;

const dbService = {
  Connect: method<[config: ConnectionConfig]>('config').none(),
  Disconnect: method<[connectionId: string]>('connectionId').none(),
  FetchAvailableDatabases: method<[config: ConnectionConfig]>('config').returns(list(text)),
  GetDatabases: method<[connectionId: string]>('connectionId').returns(list(text)),
  GetTables: method<[connectionId: string, database: string]>('connectionId', 'database').returns(list(text)),
  ListObjects: method<[connectionId: string, database: string]>('connectionId', 'database').returns(
    list(dbObjectShape),
    cancellable,
  ),
  ListForeignKeys: method<[connectionId: string, database: string, table: string]>(
    'connectionId',
    'database',
    'table',
  ).returns(list(foreignKeyShape), cancellable),
  ExecuteQuery: method<[connectionId: string, query: string]>('connectionId', 'query').returns(
    queryResultShape,
    cancellable,
  ),
  ExportDatabaseSQL: method<[connectionId: string]>('connectionId').returns(text),
  ExportDatabaseHeaderSQL: method<[connectionId: string]>('connectionId').returns(text),
  ExportDatabaseFooterSQL: method().returns(text),
  ExportDatabaseTableSQL: method<[connectionId: string, table: string]>('connectionId', 'table').returns(
    text,
    cancellable,
  ),
  ExportDatabaseToFile: method<[connectionId: string, filePath: string, tables: string[], exportId: string]>(
    'connectionId',
    'filePath',
    'tables',
    'exportId',
  ).returns(exportFileResultShape, cancellable),
  ExportQueryToFile: method<
    [connectionId: string, query: string, filePath: string, format: string, exportId: string]
  >('connectionId', 'query', 'filePath', 'format', 'exportId').returns(exportFileResultShape, cancellable),
  ExportResultToFile: method<[request: ResultExportRequest]>('request').returns(exportFileResultShape, cancellable),
  CancelResultExport: method<[exportId: string]>('exportId').returns(bool),
  ImportDatabaseSQL: method<[connectionId: string, sqlText: string]>('connectionId', 'sqlText').returns(
    databaseImportResultShape,
    cancellable,
  ),
  ReadFile: method<[path: string]>('path').returns(text),
  WriteFile: method<[path: string, content: string]>('path', 'content').none(),
  SaveDataToFile: method<[first: string, second: string]>('first', 'second').returns(text),
} as const;

const storageService = {
  LoadConnections: method().returns(list(connectionConfigShape)),
  SaveConnections: method<[connections: ConnectionConfig[]]>('connections').none(),
  SaveHistoryEntry: method<[entry: HistoryEntryRecord]>('entry').none(),
  LoadHistoryEntries: method<[connectionId: string, limit: number, offset: number]>(
    'connectionId',
    'limit',
    'offset',
  ).returns(list(historyEntryRecordShape)),
  LoadRecentDatabases: method<[limit: number]>('limit').returns(list(recentDatabaseRecordShape)),
  LoadSavedSqlLibrary: method<[connectionId: string]>('connectionId').returns(savedSqlLibraryRecordShape),
  ReplaceSavedSqlLibrary: method<[connectionId: string, library: SavedSqlLibraryRecord]>(
    'connectionId',
    'library',
  ).none(),
  SaveSavedSqlFile: method<[file: SavedSqlFileRecord]>('file').none(),
  SaveSavedSqlFolder: method<[folder: SavedSqlFolderRecord]>('folder').none(),
  DeleteSavedSqlFile: method<[id: string]>('id').none(),
  LoadWhereFilterHistory: method<[connectionId: string]>('connectionId').returns(list(whereFilterHistoryRecordShape)),
  RememberWhereFilterHistory: method<
    [connectionId: string, databaseName: string, tableName: string, conditionText: string]
  >('connectionId', 'databaseName', 'tableName', 'conditionText').none(),
  ForgetWhereFilterHistory: method<
    [connectionId: string, databaseName: string, tableName: string, conditionText: string]
  >('connectionId', 'databaseName', 'tableName', 'conditionText').none(),
  SaveData: method<[key: string, value: unknown]>('key', 'value').none(),
  SaveJSON: method<[key: string, jsonText: string]>('key', 'jsonText').none(),
  LoadJSON: method<[key: string]>('key').returns(text),
  // The backend decodes the stored value into the target it is given and returns nothing.
  LoadData: method<[key: string, target: unknown]>('key', 'target').none(),
  // Stored under the key name + "_" + scope + ".json".
  SaveProjectData: method<[scope: string, name: string, value: unknown]>('scope', 'name', 'value').none(),
  LoadProjectData: method<[scope: string, name: string, target: unknown]>('scope', 'name', 'target').none(),
} as const;

const updateService = {
  GetAppVersion: method().returns(text),
  CheckForUpdates: method<[force: boolean]>('force').returns(updateInfoShape),
  GetAutoCheck: method().returns(bool),
  SetAutoCheck: method<[enabled: boolean]>('enabled').none(),
  GetIgnoredVersion: method().returns(text),
  IgnoreVersion: method<[version: string]>('version').none(),
  StartDownload: method<[url: string, version: string]>('url', 'version').none(),
  CancelDownload: method().none(),
  GetDownloadProgress: method().returns(downloadProgressShape),
  InstallDownloadedUpdate: method<[filePath: string]>('filePath').none(),
  OpenDownloadedDirectory: method<[filePath: string]>('filePath').none(),
  OpenDownloadURL: method<[url: string]>('url').none(),
  OpenDownloadPage: method().none(),
  OpenReleasePage: method().none(),
} as const;

// The window side: implemented by the native window and by browser mode. The page reaches it
// through host() in client.ts and ui/hostServices.ts.
const hostService = {
  EnvInfo: method().raw<EnvInfo>(),
  WindowShow: method().none(cancellable),
  WindowFocus: method().none(cancellable),
  WindowSetBackgroundColour: method<[r: number, g: number, b: number, a: number]>('r', 'g', 'b', 'a').none(
    cancellable,
  ),
  WindowMinimise: method().none(cancellable),
  WindowToggleMaximise: method().none(cancellable),
  WindowIsMaximised: method().returns(bool, cancellable),
  WindowStartDrag: method().none(cancellable),
  WindowClose: method().none(cancellable),
  DialogOpenFile: method<[options: OpenFileOptions]>('options').returns(text, cancellable),
  DialogSaveFile: method<[options: SaveFileOptions]>('options').returns(text, cancellable),
  ClipboardRead: method().returns(text, cancellable),
  ClipboardWrite: method<[text: string]>('text').none(cancellable),
  BrowserOpen: method<[url: string]>('url').none(),
} as const;

/** Registration order of the backend: DBService, StorageService, UpdateService. */
export const methodTable = {
  DBService: dbService,
  StorageService: storageService,
  UpdateService: updateService,
} as const;

export const DBService = bindService('DBService', dbService);
export const StorageService = bindService('StorageService', storageService);
export const UpdateService = bindService('UpdateService', updateService);

export const HostService = bindService('HostService', hostService);
export const hostMethodTable = { HostService: hostService } as const;

export const boundMethods: BoundMethod[] = [...listBound(methodTable), ...listBound(hostMethodTable)];
