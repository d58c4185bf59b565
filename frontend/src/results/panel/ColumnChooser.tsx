// Choose which result columns the grid shows.

import { Fragment, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { usePopover } from './usePopover.ts';

export function columnSearchWords(search: string): string[] {
  return search.toLowerCase().split(/\s+/).filter(Boolean);
}

export function columnMatches(name: string, words: readonly string[]): boolean {
  const lower = name.toLowerCase();
  return words.every((w) => lower.includes(w));
}

/** Marks the parts of `name` that match a word, longest words first. */
function highlightWords(name: string, words: readonly string[]): ReactNode {
  if (words.length === 0) return name;
  const marks = new Array<boolean>(name.length).fill(false);
  const lower = name.toLowerCase();
  for (const word of [...words].sort((a, b) => b.length - a.length)) {
    let at = lower.indexOf(word);
    while (at >= 0) {
      for (let i = at; i < at + word.length; i++) marks[i] = true;
      at = lower.indexOf(word, at + word.length);
    }
  }
  const parts: ReactNode[] = [];
  let i = 0;
  while (i < name.length) {
    let j = i;
    while (j < name.length && marks[j] === marks[i]) j++;
    const text = name.slice(i, j);
    parts.push(marks[i] ? <mark key={i}>{text}</mark> : <Fragment key={i}>{text}</Fragment>);
    i = j;
  }
  return parts;
}

/** Hidden indexes after toggling one column; the last shown column stays. */
export function toggleHidden(hidden: readonly number[], index: number, columnCount: number): number[] {
  const set = new Set(hidden.filter((i) => i >= 0 && i < columnCount));
  if (set.has(index)) set.delete(index);
  else if (columnCount - set.size > 1) set.add(index);
  return [...set].sort((a, b) => a - b);
}

/** "All" ticked shows everything; cleared keeps only the first column. */
export function allToggled(checked: boolean, columnCount: number): number[] {
  return checked ? [] : Array.from({ length: Math.max(0, columnCount - 1) }, (_, i) => i + 1);
}

interface ColumnChooserProps {
  columns: readonly string[];
  hidden: readonly number[];
  onChange(hidden: number[]): void;
}

export function ColumnChooser({ columns, hidden, onChange }: ColumnChooserProps) {
  const { t } = useTranslation();
  const [search, setSearch] = useState('');
  const popover = usePopover(() => setSearch(''));
  const searchRef = useRef<HTMLInputElement>(null);
  const validHidden = hidden.filter((i) => i >= 0 && i < columns.length);
  const effectiveHidden = validHidden.length >= columns.length ? [] : validHidden;
  const shownCount = columns.length - effectiveHidden.length;
  const words = columnSearchWords(search);
  const hiddenSet = new Set(effectiveHidden);
  const matching = columns.map((name, index) => ({ name, index })).filter((c) => columnMatches(c.name, words));
  return (
    <>
      <button
        ref={popover.trigger}
        type="button"
        className="results-tool"
        data-testid="results-columns"
        onClick={() => {
          if (popover.open) popover.close();
          else {
            popover.openAbove((rect) => rect.left);
            requestAnimationFrame(() => searchRef.current?.focus());
          }
        }}
      >
        {effectiveHidden.length === 0 ? t('dataResult.allColumns') : t('dataResult.columnsSelected', { count: shownCount })}
      </button>
      {popover.open && (
        <div ref={popover.menu} className="results-popover results-column-menu" style={popover.style} data-testid="results-columns-menu">
          <input
            ref={searchRef}
            className="results-popover-search"
            placeholder={t('dataResult.searchColumns')}
            value={search}
            onChange={(e) => setSearch(e.target.value)}
          />
          <label className="results-check">
            <input
              type="checkbox"
              checked={effectiveHidden.length === 0}
              data-testid="results-columns-all"
              onChange={(e) => onChange(allToggled(e.target.checked, columns.length))}
            />
            {t('dataResult.all')}
          </label>
          <div className="results-check-list">
            {matching.map((c) => (
              <label key={c.index} className="results-check">
                <input type="checkbox" checked={!hiddenSet.has(c.index)} onChange={() => onChange(toggleHidden(effectiveHidden, c.index, columns.length))} />
                <span>{highlightWords(c.name, words)}</span>
              </label>
            ))}
            {matching.length === 0 && <div className="results-empty-line">{t('dataResult.noMatchingColumns')}</div>}
          </div>
        </div>
      )}
    </>
  );
}
