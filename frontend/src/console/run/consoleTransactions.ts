// Ending a console's open transaction: Commit and Rollback, and the question asked before a tab,
// its workspace or the window closes with a transaction still open.

import type { ConsoleResult } from '../../bridge/records.ts';
import { DBService } from '../../bridge/methods.ts';
import { i18next } from '../../i18n/index.ts';
import { addSqlToHistory } from '../../shell/history/sqlHistory.ts';
import { alert, confirm } from '../../ui/dialogQueue.ts';
import { errorText } from '../../ui/errorText.ts';
import { showToast } from '../../ui/toastStore.ts';
import { consoleIdle } from './consoleRun.ts';
import { noteSessionState } from './consoleRunner.ts';
import { consoleKey, isInTransaction, useConsoleSessions } from './consoleSessions.ts';
import { findTab, selectedDatabase } from './workspaceContext.ts';

type Ending = 'commit' | 'rollback';

/** Commits or rolls back the console's transaction once its runs have ended; true when it ended. */
export async function endTransaction(projectId: string, tabId: string, ending: Ending): Promise<boolean> {
  await consoleIdle(projectId, tabId);
  const started = performance.now();
  const statement = ending === 'commit' ? 'COMMIT' : 'ROLLBACK';
  let answer: ConsoleResult;
  try {
    answer = await (ending === 'commit' ? DBService.CommitConsole(projectId, tabId) : DBService.RollbackConsole(projectId, tabId));
  } catch (error) {
    answer = { results: [], rowsAffected: 0, isExec: true, error: errorText(error), open: false, inTransaction: false, autocommit: true };
  }
  addSqlToHistory(projectId, {
    query: statement,
    db: selectedDatabase(projectId),
    status: answer.error ? 'error' : 'success',
    rows: 0,
    timeMs: performance.now() - started,
    remarks: answer.error,
  });
  noteSessionState(projectId, tabId, answer);
  if (answer.error) {
    await alert({ title: i18next.t(ending === 'commit' ? 'console.commitFailed' : 'console.rollbackFailed'), message: answer.error, kind: 'error' });
    return false;
  }
  showToast(i18next.t(ending === 'commit' ? 'console.committed' : 'console.rolledBack'), 2500);
  return true;
}

/** Asks about every console among `tabIds` whose transaction is open; false when the user cancels. */
export async function settleOpenTransactions(projectId: string, tabIds: readonly string[]): Promise<boolean> {
  const t = i18next.t.bind(i18next);
  for (const tabId of tabIds) {
    if (!isInTransaction(projectId, tabId)) continue;
    const name = findTab(projectId, tabId)?.name ?? '';
    let choice: Ending | undefined;
    try {
      choice = await confirm<Ending>({
        title: t('console.openTransactionTitle'),
        message: t('console.openTransactionMessage', { name }),
        actions: [
          { label: t('console.rollback'), value: 'rollback', style: 'secondary' },
          { label: t('console.commit'), value: 'commit', style: 'primary' },
        ],
        cancelLabel: t('common.cancel'),
      });
    } catch (error) {
      console.error('Failed to show the open transaction question', error);
      return false;
    }
    if (choice === undefined) return false;
    if (!(await endTransaction(projectId, tabId, choice))) return false;
  }
  return true;
}

/** A closed console's session goes on the server too. */
export function closeConsoleSession(projectId: string, tabId: string): void {
  const key = consoleKey(projectId, tabId);
  useConsoleSessions.getState().setSession(key, null);
  useConsoleSessions.getState().setErrorMark(key, null);
  DBService.CloseConsole(projectId, tabId).catch((error: unknown) => console.error('Failed to close the console session', error));
}
