// Compile-time checks of the generated wrappers and event types: `tsc -b` fails if a marked
// line stops being an error or an unmarked one becomes one. Nothing here runs.

import type { CancellablePromise } from './client.ts';
import { onBridgeEvent } from './events.ts';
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

export function recordTypeChecks(result: QueryResult): void {
  // @ts-expect-error an optional key the backend leaves out when empty
  const tokens: string[] = result.rowTokens;
  const columns: string[] = result.columns;
  void [tokens, columns];

  onBridgeEvent('export-progress', (event) => {
    const id: string = event.exportId;
    // @ts-expect-error the message is optional
    const message: string = event.message;
    void [id, message];
  });
  onBridgeEvent('time', (now) => void now.toUpperCase());
  // @ts-expect-error no such event
  onBridgeEvent('no-such-event', () => {});
}
