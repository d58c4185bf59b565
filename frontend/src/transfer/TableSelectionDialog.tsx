import { useLayoutEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { chosenTables, filterTables, useTableSelection } from './tableSelection.ts';

export function TableSelectionDialog({ projectId }: { projectId: string }) {
  const { t } = useTranslation();
  const selection = useTableSelection((state) => state.byProject[projectId]);
  const patch = useTableSelection((state) => state.patch);
  const close = useTableSelection((state) => state.close);
  const search = useRef<HTMLInputElement>(null);
  const open = !!selection;

  useLayoutEffect(() => {
    if (open) search.current?.focus();
  }, [open]);

  if (!selection) return null;
  const listedTables = filterTables(selection.tables, selection.search);
  const listedViews = filterTables(selection.views, selection.search);
  const listed = [...listedTables, ...listedViews];
  const total = selection.tables.length + selection.views.length;
  // Headings only when there are views to tell apart.
  const grouped = selection.views.length > 0;
  const listedSelected = listed.filter((name) => selection.selected.has(name)).length;
  const setSelected = (names: readonly string[], on: boolean) => {
    const next = new Set(selection.selected);
    for (const name of names) {
      if (on) next.add(name);
      else next.delete(name);
    }
    patch(projectId, { selected: next });
  };

  const item = (name: string, view: boolean) => (
    <li key={(view ? 'v:' : 't:') + name}>
      <label className="table-select-item" data-kind={view ? 'view' : 'table'}>
        <input type="checkbox" checked={selection.selected.has(name)} onChange={(event) => setSelected([name], event.target.checked)} />
        <span className="table-select-name">{name}</span>
        {view && <span className="table-select-badge" aria-hidden="true">{t('workspace.exportTables.viewBadge')}</span>}
      </label>
    </li>
  );

  return (
    <div className="modal-backdrop transfer-backdrop" onKeyDown={(event) => event.key === 'Escape' && close(projectId, null)}>
      <div className="table-select" role="dialog" aria-modal="true" aria-labelledby="table-select-title" data-testid="table-select-dialog">
        <header className="table-select-header">
          <div>
            <h2 id="table-select-title">{t('workspace.exportTables.title')}</h2>
            <p className="table-select-subtitle" data-testid="table-select-count">
              {t('workspace.exportTables.subtitle', { selected: selection.selected.size, total })}
            </p>
          </div>
          <button type="button" className="transfer-close" aria-label={t('common.close')} title={t('common.close')} onClick={() => close(projectId, null)}>
            ×
          </button>
        </header>
        <input
          ref={search}
          className="table-select-search"
          data-testid="table-select-search"
          placeholder={t('workspace.exportTables.search')}
          value={selection.search}
          spellCheck={false}
          onChange={(event) => patch(projectId, { search: event.target.value })}
        />
        <div className="table-select-tools">
          <button type="button" className="secondary" disabled={listed.length === 0 || listedSelected === listed.length} onClick={() => setSelected(listed, true)}>
            {t('workspace.exportTables.selectAll')}
          </button>
          <button type="button" className="secondary" data-testid="table-select-clear" disabled={listedSelected === 0} onClick={() => setSelected(listed, false)}>
            {t('workspace.exportTables.clearSelection')}
          </button>
        </div>
        <ul className="table-select-list" data-testid="table-select-list">
          {listed.length === 0 && <li className="table-select-empty">{t('workspace.exportTables.noMatches')}</li>}
          {grouped && listedTables.length > 0 && (
            <li className="table-select-group" data-testid="table-select-group">
              {t('workspace.exportTables.tablesGroup')}
            </li>
          )}
          {listedTables.map((name) => item(name, false))}
          {grouped && listedViews.length > 0 && (
            <li className="table-select-group" data-testid="table-select-group">
              {t('workspace.exportTables.viewsGroup')}
            </li>
          )}
          {listedViews.map((name) => item(name, true))}
        </ul>
        <footer className="table-select-footer">
          <span className="table-select-hint">{t('workspace.exportTables.hint')}</span>
          <button type="button" className="secondary" onClick={() => close(projectId, null)}>
            {t('common.cancel')}
          </button>
          <button
            type="button"
            className="primary"
            data-testid="table-select-confirm"
            disabled={selection.selected.size === 0}
            onClick={() => close(projectId, chosenTables(selection))}
          >
            {t('workspace.exportTables.confirm')}
          </button>
        </footer>
      </div>
    </div>
  );
}
