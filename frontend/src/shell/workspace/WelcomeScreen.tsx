import type { CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';
import type { ConnectionConfig } from '../../bridge/records.ts';
import { useConnectionDialogStore } from '../connections/connectionDialogStore.ts';
import { DatabaseIcon, PlusIcon, SidebarIcon, Spinner } from './icons.tsx';
import { formatShortcut } from './preferences.ts';
import { projectIdFor, projectLabel } from './projectIdentity.ts';
import { recentConnections, recentEntries } from './recentDatabases.ts';
import { useRootStore } from './rootStore.ts';

const RECENT_SHOWN = 5;

function swatch(color: string | undefined): CSSProperties {
  return { background: color || 'var(--accent-color, var(--accent))' };
}

function connectionTitle(conn: ConnectionConfig): string {
  return conn.name || `${conn.user}@${conn.host}`;
}

function RecentList() {
  const { t } = useTranslation();
  const connections = useRootStore((state) => state.connections);
  const connecting = useRootStore((state) => state.connecting);
  const openProject = useRootStore((state) => state.openProject);
  const openConnection = useRootStore((state) => state.openConnection);
  const openNew = useConnectionDialogStore((state) => state.openNew);

  const recent = recentEntries(connections, RECENT_SHOWN);
  if (recent.length > 0) {
    return (
      <ul className="welcome-recent-list" data-testid="welcome-recent">
        {recent.map(({ connection, database }) => {
          const busy = connecting.has(projectIdFor(connection.id, database));
          const label = projectLabel(connection.name, database);
          return (
            <li key={`${connection.id}/${database}`}>
              <button
                type="button"
                className="welcome-recent-item"
                disabled={busy}
                data-testid="welcome-recent-item"
                onClick={() => void openProject(connection, database)}
              >
                <span className="welcome-swatch" style={swatch(connection.color)} aria-hidden="true" />
                <DatabaseIcon size={14} className="welcome-recent-icon" />
                <span className="welcome-recent-label">{label}</span>
                <span className="welcome-recent-host">
                  {busy ? (
                    <>
                      <Spinner size={12} /> {t('connection.connecting')}
                    </>
                  ) : (
                    `${connection.host}:${connection.port}`
                  )}
                </span>
              </button>
            </li>
          );
        })}
      </ul>
    );
  }

  if (connections.length > 0) {
    return (
      <ul className="welcome-recent-list" data-testid="welcome-recent-connections">
        {recentConnections(connections, RECENT_SHOWN).map((connection) => (
          <li key={connection.id}>
            <button type="button" className="welcome-recent-item" onClick={() => void openConnection(connection)}>
              <span className="welcome-swatch" style={swatch(connection.color)} aria-hidden="true" />
              <span className="welcome-recent-label">{connectionTitle(connection)}</span>
              <span className="welcome-recent-host">{`${connection.host}:${connection.port}`}</span>
            </button>
          </li>
        ))}
      </ul>
    );
  }

  return (
    <div className="welcome-empty" data-testid="welcome-no-connections">
      <p>{t('welcome.noConnections')}</p>
      <button type="button" className="secondary" onClick={() => openNew()}>
        {t('welcome.newConnection')}
      </button>
    </div>
  );
}

export function WelcomeScreen() {
  const { t } = useTranslation();
  const sidebarOpen = useRootStore((state) => state.sidebarOpen);
  const setSidebarOpen = useRootStore((state) => state.setSidebarOpen);
  const openNew = useConnectionDialogStore((state) => state.openNew);
  const shortcuts: [string, string][] = [
    [t('welcome.shortcutShiftShiftKeys'), t('welcome.shortcutShiftShift')],
    [formatShortcut('Mod+T'), t('welcome.shortcutNewConsole')],
    [formatShortcut('Mod+Enter'), t('welcome.shortcutRun')],
  ];

  return (
    <div className="welcome" data-testid="welcome-screen">
      <div className="welcome-card">
        <header className="welcome-header">
          <div className="welcome-brand">
            <span className="welcome-mark" aria-hidden="true">
              <DatabaseIcon size={22} />
            </span>
            <div>
              <h1>{t('app.name')}</h1>
              <p className="welcome-hint">{t('welcome.hint')}</p>
            </div>
          </div>
          <div className="welcome-actions">
            <button type="button" className="primary with-icon" onClick={() => openNew()} data-testid="welcome-new-connection">
              <PlusIcon size={14} />
              {t('welcome.newConnection')}
            </button>
            {!sidebarOpen && (
              <button type="button" className="secondary with-icon" onClick={() => setSidebarOpen(true)}>
                <SidebarIcon size={14} />
                {t('welcome.openConnections')}
              </button>
            )}
          </div>
        </header>

        <section className="welcome-section">
          <div className="welcome-section-head">
            <h2>{t('welcome.recent')}</h2>
            <span className="welcome-column-hint">{t('welcome.recentHost')}</span>
          </div>
          <RecentList />
        </section>

        <section className="welcome-section">
          <div className="welcome-section-head">
            <h2>{t('welcome.shortcuts')}</h2>
          </div>
          <dl className="welcome-shortcuts">
            {shortcuts.map(([keys, text]) => (
              <div key={text} className="welcome-shortcut">
                <dt>
                  <kbd>{keys}</kbd>
                </dt>
                <dd>{text}</dd>
              </div>
            ))}
          </dl>
        </section>
      </div>
    </div>
  );
}
