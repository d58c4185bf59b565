import { useTranslation } from 'react-i18next';

const CARDS = [
  ['searchPalette.guideTablesTitle', 'searchPalette.guideTablesDesc'],
  ['searchPalette.guideDatabasesTitle', 'searchPalette.guideDatabasesDesc'],
  ['searchPalette.guideRenameTitle', 'searchPalette.guideRenameDesc'],
  ['searchPalette.guideRankingTitle', 'searchPalette.guideRankingDesc'],
] as const;

/** Shown until the query is long enough to search. */
export function SearchGuide() {
  const { t } = useTranslation();
  return (
    <div className="palette-guide" data-testid="palette-guide">
      <div className="palette-guide-head">
        <span className="palette-guide-title">{t('searchPalette.guideTitle')}</span>
        <span className="palette-badge">{t('searchPalette.guideBadge')}</span>
      </div>
      <div className="palette-guide-cards">
        {CARDS.map(([title, text]) => (
          <div key={title} className="palette-guide-card">
            <div className="palette-guide-card-title">{t(title)}</div>
            <div className="palette-guide-card-text">{t(text)}</div>
          </div>
        ))}
      </div>
    </div>
  );
}
