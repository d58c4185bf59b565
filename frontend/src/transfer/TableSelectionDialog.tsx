import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { chosenTables, filterTables, useTableSelection } from './tableSelection.ts';

export function TableSelectionDialog({ projectId }: { projectId: string }) {
  const { t } = useTranslation();
  const selection = useTableSelection((state) => state.byProject[projectId]);
  const patch = useTableSelection((state) => state.patch);
  const close = useTableSelection((state) => state.close);
  const search = useRef<HTMLInputElement>(null);
  const open = !!selection;

  useEffect(() => {
    if (open) search.current?.focus();
  }, [open]);

  if (!selection) return null;
  const listed = filterTables(selection.tables, selection.search);
  const listedSelected = listed.filter((name) => selection.selected.has(name)).length;
  const setSelected = (names: readonly string[], on: boolean) => {
    const next = new Set(selection.selected);
    for (const name of names) {
      if (on) next.add(name);
      else next.delete(name);
    }
    patch(projectId, { selected: next });
  };

  return (
    <div className="modal-backdrop transfer-backdrop" onKeyDown={(event) => event.key === 'Escape' && close(projectId, null)}>
      <div className="table-select" role="dialog" aria-modal="true" aria-labelledby="table-select-title" data-testid="table-select-dialog">
        <header className="table-select-header">
          <div>
            <h2 id="table-select-title">{t('workspace.exportTables.title')}</h2>
            <p className="table-select-subtitle" data-testid="table-select-count">
              {t('workspace.exportTables.subtitle', { selected: selection.selected.size, total: selection.tables.length })}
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
          {listed.map((name) => (
            <li key={name}>
              <label className="table-select-item">
                <input type="checkbox" checked={selection.selected.has(name)} onChange={(event) => setSelected([name], event.target.checked)} />
                <span>{name}</span>
              </label>
            </li>
          ))}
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
