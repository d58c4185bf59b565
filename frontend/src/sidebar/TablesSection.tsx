import { useMemo, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { TableIcon } from '../shell/workspace/icons.tsx';
import { tablesStores } from '../shell/workspace/projectStores.ts';
import { openDdl, openTable } from '../shell/workspace/workspaceActions.ts';
import { openContextMenu } from '../ui/ContextMenu.tsx';
import { HighlightedName } from '../ui/search/HighlightedName.tsx';
import { useRankedNames } from '../ui/search/useRankedNames.ts';
import { Tooltip } from '../ui/Tooltip.tsx';
import { WindowedList } from '../ui/WindowedList.tsx';
import { RefreshIcon } from './icons.tsx';
import { onActivateKey } from './OpenTabsSection.tsx';
import { IconButton, Section } from './Section.tsx';
import { sidebarStates } from './sidebarState.ts';
import { showTableSize } from './tableSize.ts';
import { refreshTables } from './tablesRefresh.ts';
import { exportSidebarTable } from '../transfer/entry.ts';

const EMPTY: string[] = [];
export const TABLE_MENU_OWNER = 'sidebar-table';
/** The height of `.sb-row`. */
const ROW_HEIGHT = 26;

export function TablesSection({ projectId, tokens }: { projectId: string; tokens: readonly string[] }) {
  const { t } = useTranslation();
  const database = tablesStores.use(projectId, (state) => state.selectedDb);
  const tables = tablesStores.use(projectId, (state) => state.dbTables[state.selectedDb] ?? EMPTY);
  const refreshing = tablesStores.use(projectId, (state) => state.isRefreshingTables);
  const selected = sidebarStates.use(projectId, (state) => state.selectedTable);
  const justReloaded = sidebarStates.use(projectId, (state) => state.tablesJustReloaded);
  const highlight = sidebarStates.use(projectId, (state) => state.highlights.find((h) => h.section === 'tables')?.id);
  const view = sidebarStates.get(projectId).getState();
  const listed = useRankedNames(tables, tokens);
  const reveal = useMemo(() => (highlight === undefined ? null : { index: listed.indexOf(highlight) }), [listed, highlight]);

  const openMenu = (event: MouseEvent, table: string) => {
    event.preventDefault();
    view.selectTable(table);
    openContextMenu({
      owner: TABLE_MENU_OWNER,
      x: event.clientX,
      y: event.clientY,
      width: 160,
      height: 100,
      entries: [
        { kind: 'item', label: t('sidebar.viewDdl'), onSelect: () => openDdl(projectId, database, table), testId: 'table-menu-ddl' },
        { kind: 'item', label: t('sidebar.viewTableSize'), onSelect: () => void showTableSize(projectId, database, table), testId: 'table-menu-size' },
        { kind: 'separator' },
        { kind: 'item', label: t('contextMenu.exportAsCsv'), onSelect: () => exportSidebarTable(projectId, database, table, 'csv'), testId: 'table-menu-export-csv' },
        { kind: 'item', label: t('contextMenu.exportAsJson'), onSelect: () => exportSidebarTable(projectId, database, table, 'json'), testId: 'table-menu-export-json' },
      ],
    });
  };

  const actions = (
    <IconButton label={t('sidebar.refreshTables')} onClick={() => void refreshTables(projectId)} disabled={refreshing || !database} testId="refresh-tables">
      <RefreshIcon className={refreshing ? 'sb-spin' : undefined} />
    </IconButton>
  );

  let body;
  if (refreshing) body = <div className="sb-empty" data-testid="tables-refreshing">{t('sidebar.refreshingTables')}</div>;
  else if (listed.length === 0)
    body =
      tokens.length > 0 ? (
        <button type="button" className="sb-empty sb-empty-action" onClick={() => view.setSearch('')}>
          {t('sidebar.noMatchingTables')}
        </button>
      ) : (
        <div className="sb-empty">{t('sidebar.noTables')}</div>
      );
  else
    body = (
      <WindowedList
        role="listbox"
        aria-label={t('sidebar.tables')}
        className={`sb-table-list${justReloaded ? ' just-reloaded' : ''}`}
        testId="sidebar-table-list"
        count={listed.length}
        rowHeight={ROW_HEIGHT}
        reveal={reveal}
        renderRow={(index) => {
          const table = listed[index]!;
          return (
          <div
            key={table}
            role="option"
            tabIndex={0}
            aria-selected={selected === table}
            aria-setsize={listed.length}
            aria-posinset={index + 1}
            className={`sb-row${selected === table ? ' selected' : ''}${highlight === table ? ' locate-highlight' : ''}`}
            data-locate={`tables:${table}`}
            data-testid="sidebar-table"
            data-table={table}
            onClick={() => view.selectTable(table)}
            onDoubleClick={() => openTable(projectId, database, table)}
            onKeyDown={onActivateKey(() => view.selectTable(table))}
            onContextMenu={(event) => openMenu(event, table)}
          >
            <span className="sb-row-icon type-table">
              <TableIcon size={13} />
            </span>
            <Tooltip content={table} className="sb-row-name-wrap">
              <span className="sb-row-name">
                <HighlightedName text={table} tokens={tokens} />
              </span>
            </Tooltip>
          </div>
          );
        }}
      />
    );

  return (
    <Section projectId={projectId} section="tables" title={t('sidebar.tables')} count={listed.length} actions={actions}>
      {body}
    </Section>
  );
}
