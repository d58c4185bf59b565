import { useTranslation } from 'react-i18next';
import { HighlightedName, searchTokens } from '../ui/search/index.ts';
import type { ActiveMention } from './mentions.ts';

interface Props {
  mention: ActiveMention | null;
  rows: string[];
  highlight: number;
  onPick(name: string): void;
}

/** The tables matching the mention being typed, beside the prompt. */
export function MentionPanel({ mention, rows, highlight, onPick }: Props) {
  const { t } = useTranslation();
  const tokens = mention ? searchTokens(mention.query) : [];
  let body;
  if (!mention) body = <div className="ai-muted">{t('copyForAi.mentionHint')}</div>;
  else if (rows.length === 0) body = <div className="ai-muted">{t('copyForAi.noMatches')}</div>;
  else
    body = (
      <ul role="listbox" className="ai-mention-list" data-testid="ai-mention-list">
        {rows.map((name, index) => (
          <li
            key={name}
            role="option"
            aria-selected={index === highlight}
            className={index === highlight ? 'active' : undefined}
            // A press, not a click: the prompt must keep its focus and caret.
            onMouseDown={(event) => {
              event.preventDefault();
              onPick(name);
            }}
          >
            <span className="ai-at">@</span>
            <HighlightedName text={name} tokens={tokens} />
          </li>
        ))}
      </ul>
    );
  return (
    <div className="ai-mention-panel" data-testid="ai-mention-panel">
      <div className="ai-mention-title">
        {mention ? t('copyForAi.mentionTitle', { query: mention.query }) : t('copyForAi.mentionPanelTitle')}
      </div>
      {body}
    </div>
  );
}
