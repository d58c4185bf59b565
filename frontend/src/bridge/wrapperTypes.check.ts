// Compile-time checks of the generated wrappers: `tsc -b` fails if a marked line
// stops being an error or an unmarked one becomes one. Nothing here runs.

import type { CancellablePromise } from './client.ts';
import { DBService, StorageService, UpdateService } from './methods.ts';
import type { QueryResult } from './records.ts';

export function wrapperTypeChecks(): void {
  // @ts-expect-error too few arguments
  void DBService.ExecuteQuery('only one');
  // @ts-expect-error wrong argument type
  void DBService.GetTables('c', 5);
  // @ts-expect-error no such method
  void UpdateService.GetVersion();

  const tables: CancellablePromise<string[]> = DBService.GetTables('c', 'd');
  const result: Promise<QueryResult> = DBService.ExecuteQuery('c', 'SELECT 1');
  const saved: Promise<void> = StorageService.SaveJSON('k', '[]');
  const version: Promise<string> = UpdateService.GetAppVersion();
  void [tables, result, saved, version];
}
