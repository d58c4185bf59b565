import { useTranslation } from 'react-i18next';
import { recentlyClosedStores } from './drafts/recentlyClosed.ts';
import { reopenClosedTab } from './drafts/workspaceDrafts.ts';
import { DatabaseIcon, HistoryIcon, ScriptIcon, SearchIcon, TableIcon } from './icons.tsx';
import { formatShortcut } from './preferences.ts';
import type { Project } from './projectIdentity.ts';
import { tablesStores } from './projectStores.ts';
import { newConsole } from './workspaceActions.ts';

export function EmptyWorkspace({ project }: { project: Project }) {
  const { t } = useTranslation();
  const selectedDb = tablesStores.use(project.id, (state) => state.selectedDb);
  const database = project.dbname || selectedDb || project.name;
  const closedCount = recentlyClosedStores.use(project.id, (state) => state.entries.length);
  return (
    <div className="empty-workspace" data-testid="empty-workspace">
      <div className="empty-workspace-card">
        <span className="empty-workspace-badge" aria-hidden="true">
          <DatabaseIcon size={22} />
        </span>
        <h2>{t('workspace.emptyWorkspace.title', { database })}</h2>
        <p className="empty-workspace-subtitle">{t('workspace.emptyWorkspace.subtitle')}</p>
        <div className="empty-workspace-hints">
          <button type="button" className="empty-hint clickable" onClick={() => newConsole(project.id)} data-testid="empty-new-console">
            <ScriptIcon className="empty-hint-icon" />
            <kbd>{formatShortcut('Mod+T')}</kbd>
            <span className="empty-hint-text">
              <strong>{t('workspace.emptyWorkspace.newConsoleTitle')}</strong>
              <span>{t('workspace.emptyWorkspace.newConsoleHint')}</span>
            </span>
          </button>
          {closedCount > 0 && (
            <button type="button" className="empty-hint clickable" onClick={() => reopenClosedTab(project.id)} data-testid="empty-reopen-closed">
              <HistoryIcon className="empty-hint-icon" />
              <kbd>{formatShortcut('Mod+Shift+T')}</kbd>
              <span className="empty-hint-text">
                <strong>{t('workspace.emptyWorkspace.reopenTitle')}</strong>
                <span>{t('workspace.emptyWorkspace.reopenHint', { count: closedCount })}</span>
              </span>
            </button>
          )}
          <div className="empty-hint">
            <SearchIcon className="empty-hint-icon" />
            <kbd>{t('welcome.shortcutShiftShiftKeys')}</kbd>
            <span className="empty-hint-text">
              <strong>{t('workspace.emptyWorkspace.searchTitle')}</strong>
              <span>{t('workspace.emptyWorkspace.searchHint')}</span>
            </span>
          </div>
          <div className="empty-hint">
            <TableIcon className="empty-hint-icon" />
            <kbd>{t('workspace.emptyWorkspace.doubleClickKeys')}</kbd>
            <span className="empty-hint-text">
              <strong>{t('workspace.emptyWorkspace.browseTitle')}</strong>
              <span>{t('workspace.emptyWorkspace.browseHint')}</span>
            </span>
          </div>
        </div>
      </div>
    </div>
  );
}
