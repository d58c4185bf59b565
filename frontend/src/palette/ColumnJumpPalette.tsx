// The column jump: finds a column of the active result and scrolls the grid to it.

import { useEffect, useMemo, useRef, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { scrollGridToColumn } from '../results/grid/gridHandles.ts';
import { workspaceTabsStores } from '../shell/workspace/workspaceTabsStore.ts';
import { HighlightedName, searchTokens } from '../ui/search/index.ts';
import { jumpSourceOf, rankColumns, type JumpColumn } from './columnJump.ts';
import { ColumnsIcon } from './icons.tsx';
import { closeColumnJumpPalette, jumpStateOf, patchJump, useColumnJump } from './paletteStore.ts';
import { PALETTE_ATTRIBUTE } from './paletteTriggers.ts';
import { usePointerIntent } from './pointerIntent.ts';
import { useFocusReturn } from './useFocusReturn.ts';

export const SCROLL_DELAY_MS = 50;

export function ColumnJumpPalette({ projectId }: { projectId: string }) {
  const { t } = useTranslation();
  const state = useColumnJump(projectId);
  const tab = workspaceTabsStores.use(projectId, (tabs) => tabs.tabs.find((open) => open.id === tabs.activeTabId) ?? null);
  const source = useMemo(() => jumpSourceOf(tab), [tab]);
  const columns = useMemo(() => rankColumns(source?.columns ?? [], state.query), [source, state.query]);
  const tokens = searchTokens(state.query);
  const input = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const pointer = usePointerIntent();
  useFocusReturn();

  useEffect(() => input.current?.focus(), []);

  // A tab without columns (closed, switched, rerun) has nothing to jump to.
  useEffect(() => {
    if (!source) closeColumnJumpPalette(projectId);
  }, [source, projectId]);

  useEffect(() => {
    patchJump(projectId, { selectedIndex: 0 });
    pointer.reset();
  }, [columns, projectId, pointer]);

  useEffect(() => {
    list.current?.querySelector('[aria-selected="true"]')?.scrollIntoView({ block: 'nearest' });
  }, [state.selectedIndex]);

  const select = (index: number) => {
    if (columns.length > 0) patchJump(projectId, { selectedIndex: Math.max(0, Math.min(columns.length - 1, index)) });
  };

  const jump = (column: JumpColumn | undefined) => {
    if (!column || !source) return;
    closeColumnJumpPalette(projectId);
    const { viewId } = source;
    // Let the palette go before the grid takes the scroll.
    setTimeout(() => scrollGridToColumn(projectId, viewId, column.name), SCROLL_DELAY_MS);
  };

  const move = (event: KeyboardEvent): boolean => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return false;
    event.preventDefault();
    pointer.reset();
    select(jumpStateOf(projectId).selectedIndex + (event.key === 'ArrowDown' ? 1 : -1));
    return true;
  };

  const onInputKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (move(event)) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      jump(columns[jumpStateOf(projectId).selectedIndex]);
    }
  };

  const onRowKey = (event: KeyboardEvent, column: JumpColumn) => {
    if (move(event)) {
      input.current?.focus();
      return;
    }
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      jump(column);
    }
  };

  return (
    <div
      className="palette-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) closeColumnJumpPalette(projectId);
      }}
    >
      <div className="palette-panel palette-small dialog-surface" role="dialog" aria-modal="true" aria-label={t('columnJump.title')} {...{ [PALETTE_ATTRIBUTE]: 'columns' }} data-testid="column-jump">
        <div className="palette-input-row">
          <input
            ref={input}
            className="palette-input"
            value={state.query}
            placeholder={t('columnJump.placeholder')}
            spellCheck={false}
            autoComplete="off"
            data-testid="column-jump-input"
            onChange={(event) => patchJump(projectId, { query: event.target.value, selectedIndex: 0 })}
            onKeyDown={onInputKey}
          />
          <span className="palette-status">{t('columnJump.summary', { count: columns.length })}</span>
          <kbd className="palette-esc">{t('columnJump.escHint')}</kbd>
        </div>
        <div ref={list} className="palette-list" role="listbox" aria-label={t('columnJump.title')}>
          {columns.length === 0 ? (
            <div className="palette-message">{t('columnJump.noMatches')}</div>
          ) : (
            columns.map((column, index) => (
              <div
                key={column.index}
                role="option"
                tabIndex={-1}
                aria-selected={index === state.selectedIndex}
                className={`palette-row palette-column-row${index === state.selectedIndex ? ' is-selected' : ''}`}
                data-testid="column-jump-row"
                data-column-name={column.name}
                onMouseMove={(event) => {
                  if (pointer.track(event.clientX, event.clientY) && index !== jumpStateOf(projectId).selectedIndex) select(index);
                }}
                onClick={() => jump(column)}
                onKeyDown={(event) => onRowKey(event, column)}
              >
                <span className="palette-row-icon">
                  <ColumnsIcon size={14} />
                </span>
                <span className="palette-row-name">
                  <HighlightedName text={column.name} tokens={tokens} />
                </span>
                {column.definition && (
                  <span className="palette-column-definition">
                    <HighlightedName text={column.definition} tokens={tokens} />
                  </span>
                )}
              </div>
            ))
          )}
        </div>
      </div>
    </div>
  );
}
