import { useTranslation } from 'react-i18next';
import { Spinner } from '../shell/workspace/icons.tsx';
import { HighlightedName } from '../ui/search/index.ts';
import { ResultTypeIcon } from './icons.tsx';
import type { SearchResult } from './searchResults.ts';

const TYPE_LABEL_KEYS = {
  table: 'searchPalette.typeTable',
  database: 'searchPalette.typeDatabase',
  script: 'searchPalette.typeScript',
  connection: 'searchPalette.typeConnection',
} as const;

function SecondaryLine({ result, tokens }: { result: SearchResult; tokens: readonly string[] }) {
  const { t } = useTranslation();
  switch (result.type) {
    case 'table':
      return (
        <>
          {t('searchPalette.in')} <HighlightedName text={result.schema} tokens={tokens} />
        </>
      );
    case 'database':
      return result.schema ? <HighlightedName text={result.schema} tokens={tokens} /> : <>{t('searchPalette.openDatabase')}</>;
    case 'connection':
      return <>{result.schema || t('searchPalette.expandConnection')}</>;
    case 'script':
      return <>{result.schema || t('searchPalette.openScript')}</>;
  }
}

interface RowProps {
  result: SearchResult;
  index: number;
  tokens: readonly string[];
  selected: boolean;
  opening: boolean;
  onHover(index: number, x: number, y: number): void;
  onOpen(result: SearchResult): void;
  onRowKey(event: React.KeyboardEvent, index: number): void;
}

export function SearchResultRow({ result, index, tokens, selected, opening, onHover, onOpen, onRowKey }: RowProps) {
  const { t } = useTranslation();
  return (
    <div
      role="option"
      aria-selected={selected}
      tabIndex={-1}
      id={`palette-option-${index}`}
      className={`palette-row${selected ? ' is-selected' : ''}`}
      data-testid="palette-result"
      data-type={result.type}
      onMouseMove={(event) => onHover(index, event.clientX, event.clientY)}
      onClick={() => onOpen(result)}
      onKeyDown={(event) => onRowKey(event, index)}
    >
      <span className="palette-row-icon">{opening ? <Spinner size={14} /> : <ResultTypeIcon type={result.type} color={result.color} />}</span>
      <span className="palette-row-text">
        <span className="palette-row-name">
          <HighlightedName text={result.name} tokens={tokens} />
        </span>
        <span className="palette-row-detail">
          <SecondaryLine result={result} tokens={tokens} />
        </span>
      </span>
      <span className="palette-row-type">{t(TYPE_LABEL_KEYS[result.type])}</span>
    </div>
  );
}
