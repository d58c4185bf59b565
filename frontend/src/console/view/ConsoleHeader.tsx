// The console's session state while it differs from a fresh one: an open transaction (with
// Commit and Roll back) or autocommit switched off.

import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { formatShortcutForDisplay, useShortcut } from '../../shell/shortcuts/index.ts';
import { consoleKey, useConsoleSessions } from '../run/consoleSessions.ts';
import { refreshConsoleState } from '../run/consoleRun.ts';
import { endTransaction } from '../run/consoleTransactions.ts';

export function ConsoleHeader({ projectId, tabId }: { projectId: string; tabId: string }) {
  const { t } = useTranslation();
  const commitKeys = formatShortcutForDisplay(useShortcut('commitTransaction'));
  const rollbackKeys = formatShortcutForDisplay(useShortcut('rollbackTransaction'));
  const session = useConsoleSessions((store) => store.sessions[consoleKey(projectId, tabId)]);
  // After a reload the server may still hold this console's session (and its transaction).
  useEffect(() => void refreshConsoleState(projectId, tabId), [projectId, tabId]);
  if (!session) return null;
  return (
    <div className="console-session-bar" data-testid="console-session-bar" title={t('console.sessionHint')}>
      <span className={`console-session-state${session.inTransaction ? ' in-transaction' : ''}`} data-testid="console-session-state">
        {session.inTransaction ? t('console.inTransaction') : t('console.autocommitOff')}
      </span>
      {session.inTransaction && (
        <>
          <button type="button" className="console-session-button commit" data-testid="console-commit" title={commitKeys} onClick={() => void endTransaction(projectId, tabId, 'commit')}>
            {t('console.commit')}
          </button>
          <button type="button" className="console-session-button" data-testid="console-rollback" title={rollbackKeys} onClick={() => void endTransaction(projectId, tabId, 'rollback')}>
            {t('console.rollback')}
          </button>
        </>
      )}
    </div>
  );
}
