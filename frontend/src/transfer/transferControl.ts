// One database export or import at a time per project: its progress (shown by the panel) and
// its control (the cancel flag and the backend call in flight).

import { isCancelError, type CancellablePromise } from '../bridge/client.ts';
import { workspaceTabsStores, type TransferProgress } from '../shell/workspace/workspaceTabsStore.ts';
import { alert } from '../ui/dialogQueue.ts';
import { tr } from './translate.ts';

export interface ProgressStart {
  mode: 'export' | 'import';
  title: string;
  detail: string;
  current: number;
  total: number;
}

export interface DatabaseTransferProgress extends TransferProgress, ProgressStart {
  isCancelling: boolean;
}

export interface TransferHandle {
  cancelled: boolean;
  currentRequest: CancellablePromise<unknown> | null;
  /** Asks the backend to stop while the call keeps running to report what it did (the import). */
  stop?: () => void;
}

export const CANCEL_REASON = 'database-transfer-cancelled';

export class TransferCancelled extends Error {
  constructor() {
    super('Database transfer cancelled');
    this.name = 'TransferCancelled';
  }
}

const handles = new Map<string, TransferHandle>();
const store = (projectId: string) => workspaceTabsStores.get(projectId).getState();

export function isTransferRunning(projectId: string): boolean {
  return store(projectId).databaseTransferProgress !== null;
}

/** True, after telling the user, when another export or import of the project is running. */
export async function refusedWhileRunning(projectId: string): Promise<boolean> {
  if (!isTransferRunning(projectId)) return false;
  await alert({ title: tr('workspace.dialog.taskInProgress'), message: tr('workspace.dialog.taskInProgressMessage'), kind: 'warning' });
  return true;
}

export function currentProgress(projectId: string): DatabaseTransferProgress | null {
  return store(projectId).databaseTransferProgress as DatabaseTransferProgress | null;
}

export function beginTransfer(projectId: string, progress: ProgressStart): TransferHandle {
  const handle: TransferHandle = { cancelled: false, currentRequest: null };
  handles.set(projectId, handle);
  store(projectId).setDatabaseTransferControl({ cancel: () => cancelTransfer(projectId), cancelling: false });
  store(projectId).setDatabaseTransferProgress({ ...progress, isCancelling: false });
  return handle;
}

/** Updates the panel; once cancelling, the detail stays on the cancelling text. */
export function patchProgress(projectId: string, patch: Partial<Pick<DatabaseTransferProgress, 'detail' | 'current' | 'total'>>): void {
  const progress = currentProgress(projectId);
  if (!progress) return;
  const next = { ...progress, ...patch };
  if (progress.isCancelling) next.detail = progress.detail;
  store(projectId).setDatabaseTransferProgress(next);
}

export function endTransfer(projectId: string): void {
  handles.delete(projectId);
  store(projectId).setDatabaseTransferControl(null);
  store(projectId).setDatabaseTransferProgress(null);
}

export function cancelTransfer(projectId: string): void {
  const handle = handles.get(projectId);
  if (!handle || handle.cancelled) return;
  handle.cancelled = true;
  const progress = currentProgress(projectId);
  if (progress) store(projectId).setDatabaseTransferProgress({ ...progress, detail: tr('workspace.transfer.cancelling'), isCancelling: true });
  store(projectId).setDatabaseTransferControl({ cancel: () => cancelTransfer(projectId), cancelling: true });
  if (handle.stop) handle.stop();
  else handle.currentRequest?.cancel(CANCEL_REASON);
}

export function checkCancelled(handle: TransferHandle): void {
  if (handle.cancelled) throw new TransferCancelled();
}

/** Runs a backend call as the transfer's cancellable request. */
export async function transferRequest<T>(handle: TransferHandle, call: CancellablePromise<T>): Promise<T> {
  handle.currentRequest = call as CancellablePromise<unknown>;
  try {
    return await call;
  } finally {
    if (handle.currentRequest === (call as CancellablePromise<unknown>)) handle.currentRequest = null;
  }
}

export function isTransferCancellation(error: unknown, handle: TransferHandle): boolean {
  return error instanceof TransferCancelled || isCancelError(error) || handle.cancelled;
}

