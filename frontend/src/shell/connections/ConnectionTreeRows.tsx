// One connection of the tree with its database rows.

import { useEffect, useState, type CSSProperties, type KeyboardEvent, type MouseEvent, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { ConnectionConfig } from '../../bridge/records.ts';
import { Tooltip } from '../../ui/Tooltip.tsx';
import { WindowedList } from '../../ui/WindowedList.tsx';
import { HighlightedText } from './HighlightedText.tsx';
import { ChevronIcon, DatabaseIcon, LockIcon, PencilIcon, RefreshIcon, Spinner } from './icons.tsx';
import { connectionAddress, connectionTitle } from './connectionRecord.ts';
import { onRevealRequest } from './locateRow.ts';
import type { TreeConnectionNode } from './treeFilter.ts';

/** The height of `.conn-db-row`. */
const DATABASE_ROW_HEIGHT = 26;

export interface ConnectionNodeProps {
  node: TreeConnectionNode;
  tokens: readonly string[];
  /** Loaded database count, or null before the first load. */
  databaseCount: number | null;
  loading: boolean;
  /** The active project belongs to this connection. */
  active: boolean;
  /** Some open project belongs to this connection. */
  hasOpenProjects: boolean;
  activeDatabase: string | null;
  isConnecting(database: string): boolean;
  onToggle(): void;
  onRefresh(): void;
  onEdit(): void;
  onContextMenu(event: MouseEvent): void;
  onOpenDatabase(database: string): void;
}

function activateOnKey(event: KeyboardEvent, action: () => void) {
  if (event.key !== 'Enter' && event.key !== ' ') return;
  event.preventDefault();
  action();
}

function ConnectionRow(props: ConnectionNodeProps) {
  const { t } = useTranslation();
  const { node, tokens, loading } = props;
  const { connection, expanded } = node;
  const name = connectionTitle(connection);
  const stop = (event: MouseEvent) => event.stopPropagation();

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === 'ArrowRight' && !expanded) return props.onToggle();
    if (event.key === 'ArrowLeft' && expanded) return props.onToggle();
    activateOnKey(event, props.onToggle);
  };

  return (
    <div
      className={`conn-row${props.active ? ' active' : ''}`}
      role="treeitem"
      aria-expanded={expanded}
      aria-level={1}
      tabIndex={0}
      data-connection-row={connection.id}
      data-testid="connection-row"
      onClick={props.onToggle}
      onKeyDown={onKeyDown}
      onContextMenu={props.onContextMenu}
    >
      <ChevronIcon size={12} className={`conn-chevron${expanded ? ' open' : ''}`} />
      <span className="conn-dot" aria-hidden="true" />
      <Tooltip content={name} className="conn-name-wrap">
        <span className="conn-name" data-testid="connection-name">
          <HighlightedText text={name} tokens={tokens} />
        </span>
      </Tooltip>
      {connection.name && (
        <span className="conn-address">
          {' · '}
          {connectionAddress(connection)}
        </span>
      )}
      <span className="conn-badges">
        {connection.useSsh && (
          <Tooltip content={t('connection.sshBadgeTooltip', { target: `${connection.sshUser}@${connection.sshHost}:${connection.sshPort || '22'}` })}>
            <span className="conn-tag" data-testid="connection-ssh-badge">
              {t('connection.sshBadge')}
            </span>
          </Tooltip>
        )}
        {props.databaseCount !== null && (
          <Tooltip content={t('connection.databaseCount', { count: props.databaseCount })}>
            <span className="conn-count" data-testid="connection-db-count">
              {props.databaseCount}
            </span>
          </Tooltip>
        )}
        {connection.isReadOnly && (
          <Tooltip content={t('common.readOnly')}>
            <span className="conn-lock" data-testid="connection-readonly-badge" aria-label={t('common.readOnly')}>
              <LockIcon size={12} />
            </span>
          </Tooltip>
        )}
      </span>
      <span className="conn-hover-actions" onClick={stop}>
        <Tooltip content={t('connection.refreshDatabases')}>
          <button
            type="button"
            className="conn-icon-button"
            aria-label={t('connection.refreshDatabases')}
            data-testid="connection-refresh"
            disabled={loading}
            onClick={props.onRefresh}
          >
            <RefreshIcon size={13} className={loading ? 'conn-spin' : undefined} />
          </button>
        </Tooltip>
        <Tooltip content={t('connection.editConnectionAction')}>
          <button
            type="button"
            className="conn-icon-button"
            aria-label={t('connection.editConnectionAction')}
            data-testid="connection-edit"
            onClick={props.onEdit}
          >
            <PencilIcon size={13} />
          </button>
        </Tooltip>
      </span>
    </div>
  );
}

function DatabaseRow({
  connection,
  database,
  tokens,
  active,
  connecting,
  onOpen,
}: {
  connection: ConnectionConfig;
  database: string;
  tokens: readonly string[];
  active: boolean;
  connecting: boolean;
  onOpen(): void;
}) {
  const { t } = useTranslation();
  const open = () => {
    if (!connecting) onOpen();
  };
  return (
    <div
      className={`conn-db-row${active ? ' active' : ''}${connecting ? ' connecting' : ''}`}
      role="treeitem"
      aria-level={2}
      aria-selected={active}
      aria-busy={connecting}
      tabIndex={0}
      data-database-row={database}
      data-connection-id={connection.id}
      data-testid="database-row"
      onClick={open}
      onKeyDown={(event) => activateOnKey(event, open)}
    >
      {connecting ? <Spinner size={12} /> : <DatabaseIcon size={13} className="conn-db-icon" />}
      <Tooltip content={database} className="conn-name-wrap">
        <span className="conn-db-name">
          <HighlightedText text={database} tokens={tokens} />
        </span>
      </Tooltip>
      {connecting && <span className="conn-db-status">{t('connection.connecting')}</span>}
    </div>
  );
}

function NoticeRow({ children, testId, busy }: { children: ReactNode; testId: string; busy?: boolean }) {
  return (
    <div className="conn-db-notice" role="treeitem" aria-level={2} aria-busy={busy} data-testid={testId}>
      {children}
    </div>
  );
}

/** The databases of an unfolded connection; only the rows in view exist in the page. */
function DatabaseRows(props: ConnectionNodeProps & { names: string[] }) {
  const { node, tokens, names } = props;
  const { connection } = node;
  const [reveal, setReveal] = useState<{ index: number } | null>(null);
  useEffect(
    () =>
      onRevealRequest((connId, database) => {
        if (connId === connection.id && names.includes(database)) setReveal({ index: names.indexOf(database) });
      }),
    [connection.id, names],
  );
  return (
    <WindowedList
      count={names.length}
      rowHeight={DATABASE_ROW_HEIGHT}
      reveal={reveal}
      renderRow={(index) => {
        const database = names[index]!;
        return (
          <DatabaseRow
            key={database}
            connection={connection}
            database={database}
            tokens={tokens}
            active={props.activeDatabase === database}
            connecting={props.isConnecting(database)}
            onOpen={() => props.onOpenDatabase(database)}
          />
        );
      }}
    />
  );
}

/** A connection row and, while unfolded, its children. */
export function ConnectionNode(props: ConnectionNodeProps) {
  const { t } = useTranslation();
  const { node } = props;
  const { connection, children } = node;
  // The connection colour tints the row and its databases; without one the accent shows.
  const style = (connection.color ? { '--connection-color': connection.color } : {}) as CSSProperties;

  return (
    <div
      className={`conn-node${props.hasOpenProjects ? ' has-open-projects' : ''}`}
      style={style}
      role="group"
      data-testid="connection-node"
      data-connection-id={connection.id}
    >
      <ConnectionRow {...props} />
      {children && (
        <div className="conn-children" role="group">
          {children.kind === 'databases' && <DatabaseRows {...props} names={children.names} />}
          {children.kind === 'loading' && (
            <NoticeRow testId="databases-loading" busy>
              <Spinner size={12} />
              <span>{t('common.loading')}</span>
            </NoticeRow>
          )}
          {children.kind === 'failed' && (
            <NoticeRow testId="databases-failed">
              <span className="conn-notice-error">{t('connection.failedToLoadDatabases')}</span>
            </NoticeRow>
          )}
          {children.kind === 'empty' && (
            <NoticeRow testId="databases-empty">
              <span>{t('connection.noDatabases')}</span>
            </NoticeRow>
          )}
        </div>
      )}
    </div>
  );
}
