import { useTranslation } from 'react-i18next';

interface Props {
  tables: string[];
  onRemove(name: string): void;
}

export function TableChips({ tables, onRemove }: Props) {
  const { t } = useTranslation();
  return (
    <div className="ai-selected">
      <div className="ai-label">{t('copyForAi.selectedTables')}</div>
      {tables.length === 0 ? (
        <div className="ai-muted">{t('copyForAi.selectedHint')}</div>
      ) : (
        <div className="ai-chips" data-testid="ai-chips">
          {tables.map((name) => (
            <span key={name} className="ai-chip" data-table={name}>
              {t('copyForAi.tableChip', { name })}
              <button
                type="button"
                className="ai-chip-remove"
                aria-label={t('copyForAi.removeTable', { name })}
                title={t('copyForAi.removeTable', { name })}
                onClick={() => onRemove(name)}
              >
                <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
                  <path d="M2 2l6 6M8 2l-6 6" stroke="currentColor" strokeWidth="1.4" strokeLinecap="round" />
                </svg>
              </button>
            </span>
          ))}
        </div>
      )}
    </div>
  );
}
