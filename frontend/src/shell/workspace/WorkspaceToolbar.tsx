import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { showToast } from '../../ui/toast.ts';
import { Tooltip } from '../../ui/Tooltip.tsx';
import {
  ColumnsIcon,
  CopyIcon,
  DdlIcon,
  ExportIcon,
  HelpIcon,
  HistoryIcon,
  ImportIcon,
  LockIcon,
  PlayIcon,
  SaveIcon,
  SearchIcon,
  SparkIcon,
  StopIcon,
  UnlockIcon,
} from './icons.tsx';
import { useShortcutDisplay } from './preferences.ts';
import type { Project } from './projectIdentity.ts';
import { tablesStores } from './projectStores.ts';
import { canSaveScripts, saveScriptTab } from './scriptHooks.ts';
import { openDdl } from './workspaceActions.ts';
import { runCommand, useWorkspaceSlots, type WorkspaceCommand } from './workspaceSlots.ts';
import type { WorkspaceTab } from './workspaceTab.ts';
import { writeClipboardText } from '../../ui/clipboard.ts';
import { tlsVersionLabel } from '../connections/connectionRecord.ts';

const COPY_FAILED_TOAST_MS = 2500;

interface ToolButtonProps {
  label?: string;
  tooltip: ReactNode;
  icon: ReactNode;
  onClick(): void;
  disabled?: boolean;
  variant?: 'danger' | 'primary';
  testId?: string;
  keyCap?: string;
}

function ToolButton({ label, tooltip, icon, onClick, disabled, variant, testId, keyCap }: ToolButtonProps) {
  return (
    <Tooltip content={tooltip}>
      <button
        type="button"
        className={`tool-button${variant ? ` tool-${variant}` : ''}`}
        aria-label={label ?? (typeof tooltip === 'string' ? tooltip : undefined)}
        disabled={disabled}
        onClick={onClick}
        data-testid={testId}
      >
        {icon}
        {label && <span className="tool-label">{label}</span>}
        {keyCap && <kbd className="tool-key">{keyCap}</kbd>}
      </button>
    </Tooltip>
  );
}

function useCommand(name: WorkspaceCommand): boolean {
  return useWorkspaceSlots((state) => !!state.commands[name]);
}

const KEY_MARK = '\u0000';

/** A text whose {{shortcut}} shows as a key cap; `render` gets the marker to put in its place. */
function WithKeyCap({ render, shortcut }: { render(mark: string): string; shortcut: string }) {
  const [before, after] = render(KEY_MARK).split(KEY_MARK);
  return (
    <span className="tooltip-with-key">
      {before}
      <kbd>{shortcut}</kbd>
      {after}
    </span>
  );
}

function DatabaseActions({ project, tab }: { project: Project; tab: WorkspaceTab | null }) {
  const { t } = useTranslation();
  const searchShortcut = useShortcutDisplay('searchDatabase');
  const can = {
    search: useCommand('search'),
    history: useCommand('history'),
    copyForAi: useCommand('copyForAi'),
    importDatabase: useCommand('importDatabase'),
    exportDatabase: useCommand('exportDatabase'),
  };
  const run = (name: WorkspaceCommand) => () => runCommand(name, project.id, tab);
  const searchTip = <WithKeyCap render={(mark) => t('toolbar.searchTooltip', { shortcut: mark })} shortcut={searchShortcut} />;
  return (
    <div className="tool-group database-actions">
      <ToolButton label={t('toolbar.search')} tooltip={searchTip} icon={<SearchIcon size={14} />} disabled={!can.search} onClick={run('search')} />
      <ToolButton label={t('toolbar.history')} tooltip={t('toolbar.historyTooltip')} icon={<HistoryIcon size={14} />} disabled={!can.history} onClick={run('history')} />
      <ToolButton label={t('toolbar.copyForAi')} tooltip={t('toolbar.copyForAiTooltip')} icon={<SparkIcon size={14} />} disabled={!can.copyForAi} onClick={run('copyForAi')} />
      <ToolButton
        label={t('toolbar.importDatabaseLabel')}
        tooltip={project.isReadOnly ? t('toolbar.importDatabaseReadOnly') : t('toolbar.importDatabase')}
        icon={<ImportIcon size={14} />}
        disabled={project.isReadOnly || !can.importDatabase}
        onClick={run('importDatabase')}
      />
      <ToolButton label={t('toolbar.exportDatabaseLabel')} tooltip={t('toolbar.exportDatabase')} icon={<ExportIcon size={14} />} disabled={!can.exportDatabase} onClick={run('exportDatabase')} />
    </div>
  );
}

function ScriptActions({ project, tab }: { project: Project; tab: WorkspaceTab }) {
  const { t } = useTranslation();
  const saveShortcut = useShortcutDisplay('saveSql');
  const runShortcut = useShortcutDisplay('executeSql');
  const canRun = useCommand('run');
  const canStop = useCommand('stop');
  const save = () => {
    saveScriptTab(project.id, tab.id).catch((error: unknown) => console.error('Failed to save script', error));
  };
  return (
    <div className="tool-group">
      <ToolButton
        label={t('toolbar.save')}
        tooltip={t('toolbar.saveTooltip', { shortcut: saveShortcut })}
        icon={<SaveIcon size={14} />}
        disabled={!canSaveScripts()}
        onClick={save}
      />
      {tab.isExecuting ? (
        <ToolButton label={t('toolbar.stop')} tooltip={t('toolbar.stopTooltip')} icon={<StopIcon size={12} />} variant="danger" disabled={!canStop} onClick={() => runCommand('stop', project.id, tab)} />
      ) : (
        <ToolButton
          label={t('toolbar.run')}
          keyCap={runShortcut}
          tooltip={t('toolbar.runTooltip', { shortcut: runShortcut })}
          icon={<PlayIcon size={12} />}
          variant="primary"
          disabled={!canRun}
          onClick={() => runCommand('run', project.id, tab)}
          testId="toolbar-run"
        />
      )}
      <Tooltip content={t('toolbar.scriptHelp')} className="tool-help">
        <span className="tool-help-icon" tabIndex={0}>
          <HelpIcon size={14} />
        </span>
      </Tooltip>
    </div>
  );
}

function TableActions({ project, tab }: { project: Project; tab: WorkspaceTab }) {
  const { t } = useTranslation();
  const jumpShortcut = useShortcutDisplay('jumpToColumn');
  const canJump = useCommand('jumpToColumn');
  const isDdl = tab.type === 'ddl';
  const hasColumns = (tab.result?.columns.length ?? 0) > 0;
  const ddlReady = isDdl && !!tab.query && !tab.isError && !tab.isExecuting;
  const copyDdl = async () => {
    try {
      await writeClipboardText(tab.query);
      showToast(t('toolbar.ddlCopied'));
    } catch (error) {
      console.error('Failed to copy DDL', error);
      showToast(t('toolbar.copyFailed'), COPY_FAILED_TOAST_MS);
    }
  };
  const table = tab.tableName ?? '';
  return (
    <div className="tool-group">
      <ToolButton
        label={isDdl ? t('toolbar.refreshDdl') : t('toolbar.viewDdl')}
        tooltip={isDdl ? t('toolbar.refreshDdl') : t('toolbar.viewDdl')}
        icon={<DdlIcon size={14} />}
        disabled={!table}
        onClick={() => openDdl(project.id, tab.dbName, table)}
      />
      {isDdl && <ToolButton label={t('toolbar.copyDdl')} tooltip={t('toolbar.copyDdl')} icon={<CopyIcon size={14} />} disabled={!ddlReady} onClick={() => void copyDdl()} />}
      {!isDdl && (
        <ToolButton
          label={t('toolbar.jumpToColumn')}
          tooltip={hasColumns ? t('toolbar.jumpToColumnTooltip', { shortcut: jumpShortcut }) : t('toolbar.noColumns')}
          icon={<ColumnsIcon size={14} />}
          disabled={!hasColumns || !canJump}
          onClick={() => runCommand('jumpToColumn', project.id, tab)}
        />
      )}
    </div>
  );
}

/** Whether the session is encrypted: a lock with the TLS version and cipher, else an open one. */
function SessionLock({ project }: { project: Project }) {
  const { t } = useTranslation();
  const tls = project.tls;
  if (!tls) return null;
  const encrypted = !!tls.tlsVersion;
  const tooltip = encrypted
    ? t('toolbar.tlsEncrypted', { version: tlsVersionLabel(tls.tlsVersion ?? ''), cipher: tls.tlsCipher ?? '' })
    : project.useSsh
      ? t('toolbar.tlsPlainSsh', { host: project.sshHost })
      : t('toolbar.tlsPlain');
  return (
    <Tooltip content={tooltip}>
      <span
        className={`context-tls${encrypted ? ' encrypted' : ''}`}
        role="img"
        aria-label={tooltip}
        data-testid="workspace-tls"
        data-encrypted={encrypted}
      >
        {encrypted ? <LockIcon size={13} /> : <UnlockIcon size={13} />}
      </span>
    </Tooltip>
  );
}

export function WorkspaceToolbar({ project, tab }: { project: Project; tab: WorkspaceTab | null }) {
  const { t } = useTranslation();
  const selectedDb = tablesStores.use(project.id, (state) => state.selectedDb);
  return (
    <div className="workspace-toolbar" data-testid="workspace-toolbar">
      <div className="workspace-context">
        <span className="context-dot" aria-hidden="true" />
        <span className="context-name">{project.name || t('connection.defaultName')}</span>
        <span className="context-sep">/</span>
        <span className="context-db" data-testid="workspace-database">{selectedDb || project.dbname}</span>
        <span className="context-sep">/</span>
        <span className="context-host">{`${project.host}:${project.port}`}</span>
        <SessionLock project={project} />
        {project.useSsh && <span className="badge badge-ssh">{t('toolbar.ssh')}</span>}
        {project.isReadOnly && <span className="badge badge-readonly">{t('common.readOnly')}</span>}
      </div>
      <div className="workspace-actions">
        <DatabaseActions project={project} tab={tab} />
        {tab?.type === 'script' && <ScriptActions project={project} tab={tab} />}
        {(tab?.type === 'table' || tab?.type === 'ddl') && <TableActions project={project} tab={tab} />}
      </div>
    </div>
  );
}
