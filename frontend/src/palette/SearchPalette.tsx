// The search palette: input, status, the guide or the results, and the footer.

import { useEffect, useRef, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { searchTokens } from '../ui/search/index.ts';
import { openChoice } from './openChoice.ts';
import { closeSearchPalette, patchSearch, searchStateOf, useSearchPalette } from './paletteStore.ts';
import { PALETTE_ATTRIBUTE } from './paletteTriggers.ts';
import { usePointerIntent } from './pointerIntent.ts';
import { useFocusReturn } from './useFocusReturn.ts';
import { SearchGuide } from './SearchGuide.tsx';
import { SearchResultRow } from './SearchResultRow.tsx';
import { endSession, flushSearch, setQuery, startSession } from './searchSession.ts';
import { openingKey, searchable, type SearchResult } from './searchResults.ts';

function useStatusText(paletteKey: string): string {
  const { t } = useTranslation();
  const state = useSearchPalette(paletteKey);
  if (state.openingKey !== null) return t('searchPalette.opening', { name: state.openingLabel });
  if (state.searching) return t('searchPalette.searching');
  if (state.results.length > 0) return t('searchPalette.resultCount', { count: state.results.length });
  if (searchable(searchTokens(state.query))) return t('searchPalette.noResults');
  return t('searchPalette.minChars');
}

export function SearchPalette({ paletteKey }: { paletteKey: string }) {
  const { t } = useTranslation();
  const state = useSearchPalette(paletteKey);
  const status = useStatusText(paletteKey);
  const input = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const pointer = usePointerIntent();
  useFocusReturn();
  const tokens = searchTokens(state.query);
  const opening = state.openingKey !== null;

  useEffect(() => {
    void startSession(paletteKey);
    return () => endSession(paletteKey);
  }, [paletteKey]);

  useEffect(() => {
    if (!opening) input.current?.focus();
  }, [opening]);

  useEffect(() => pointer.reset(), [state.results, pointer]);

  useEffect(() => {
    list.current?.querySelector('[aria-selected="true"]')?.scrollIntoView({ block: 'nearest' });
  }, [state.selectedIndex, state.results]);

  const select = (index: number) => {
    const count = searchStateOf(paletteKey).results.length;
    if (count === 0) return;
    patchSearch(paletteKey, { selectedIndex: Math.max(0, Math.min(count - 1, index)) });
  };

  const open = (result: SearchResult | undefined) => {
    if (result) void openChoice(paletteKey, result);
  };

  /** Down/Up and Tab/Shift+Tab move; true when the key was one of them. */
  const moveBy = (event: KeyboardEvent): boolean => {
    const down = event.key === 'ArrowDown' || (event.key === 'Tab' && !event.shiftKey);
    const up = event.key === 'ArrowUp' || (event.key === 'Tab' && event.shiftKey);
    if (!down && !up) return false;
    event.preventDefault();
    pointer.reset();
    select(searchStateOf(paletteKey).selectedIndex + (down ? 1 : -1));
    return true;
  };

  const onInputKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (moveBy(event)) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      flushSearch(paletteKey);
      const current = searchStateOf(paletteKey);
      open(current.results[current.selectedIndex]);
    }
  };

  const onRowKey = (event: KeyboardEvent, index: number) => {
    if (moveBy(event)) {
      input.current?.focus();
      return;
    }
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      open(searchStateOf(paletteKey).results[index]);
    }
  };

  const onHover = (index: number, x: number, y: number) => {
    if (pointer.track(x, y) && index !== searchStateOf(paletteKey).selectedIndex) select(index);
  };

  const ready = searchable(tokens);
  let body;
  if (state.searching) body = <div className="palette-message">{t('searchPalette.searching')}</div>;
  else if (state.results.length > 0) {
    body = state.results.map((result, index) => (
      <SearchResultRow
        key={openingKey(result)}
        result={result}
        index={index}
        tokens={tokens}
        selected={index === state.selectedIndex}
        opening={state.openingKey === openingKey(result)}
        onHover={onHover}
        onOpen={open}
        onRowKey={onRowKey}
      />
    ));
  } else if (ready) {
    body = (
      <div className="palette-message" data-testid="palette-no-results">
        <div>{t('searchPalette.noResults')}</div>
        <div className="palette-tip">{t('searchPalette.noResultsTip')}</div>
      </div>
    );
  } else body = <SearchGuide />;

  return (
    <div
      className="palette-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && searchStateOf(paletteKey).openingKey === null) closeSearchPalette(paletteKey);
      }}
    >
      <div className="palette-panel dialog-surface" role="dialog" aria-modal="true" aria-label={t('searchPalette.title')} {...{ [PALETTE_ATTRIBUTE]: 'search' }} data-testid="search-palette">
        <div className="palette-input-row">
          <input
            ref={input}
            className="palette-input"
            value={state.query}
            placeholder={t('searchPalette.placeholder')}
            disabled={opening}
            spellCheck={false}
            autoComplete="off"
            role="combobox"
            aria-expanded={state.results.length > 0}
            aria-controls="palette-results"
            aria-activedescendant={state.results.length > 0 ? `palette-option-${state.selectedIndex}` : undefined}
            data-testid="palette-input"
            onChange={(event) => setQuery(paletteKey, event.target.value)}
            onKeyDown={onInputKey}
          />
          <span className="palette-status" data-testid="palette-status">
            {status}
          </span>
          <kbd className="palette-esc">{t('searchPalette.escHint')}</kbd>
        </div>
        <div ref={list} id="palette-results" className="palette-list" role="listbox" aria-label={t('searchPalette.title')}>
          {body}
        </div>
        <div className="palette-footer">
          <span>{t('searchPalette.footerScope')}</span>
          <span className="palette-footer-keys">{t('searchPalette.footerKeys')}</span>
        </div>
      </div>
    </div>
  );
}
