// The WHERE bar above a table tab's grid: the condition field with column suggestions, an
// editor that grows over it for long conditions, remembered conditions, time shortcuts and Run/Stop.

import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Tooltip } from '../../ui/Tooltip.tsx';
import { useStore } from 'zustand';
import {
  acceptSuggestion,
  foldLineBreaks,
  moveActive,
  pairArrivedQuote,
  suggestColumns,
  suggestionPrefix,
  typeCharacter,
  type ColumnSuggestion,
  type FieldEdit,
} from './barEditing.ts';
import { findTimeColumn, applyTimeShortcut, type TimeShortcutId } from './timeShortcuts.ts';
import { ensureWhereHistoryLoaded, forgetWhereCondition, whereHistoryStores } from './whereHistoryStore.ts';
import { historyKey } from './whereHistory.ts';
import { WherePopup } from './WherePopup.tsx';
import './whereBar.css';

export interface WhereBarProps {
  projectId: string;
  tabId: string;
  dbName: string;
  tableName: string;
  filter: string;
  columns: readonly string[];
  columnTypes: Readonly<Record<string, string>>;
  isExecuting: boolean;
  /** Every edit of the text. */
  onFilterChange(filter: string): void;
  /** Enter or Run: apply and remember. */
  onApply(filter: string): void;
  /** Clear and time shortcuts: run without remembering. */
  onRun(filter: string): void;
  onStop(): void;
}

type Field = HTMLInputElement | HTMLTextAreaElement;

const PAIRED_KEYS = new Set(["'", '"', '(', ')']);
const DEFAULT_LINE_HEIGHT = 24;

function expandedHeight(editor: HTMLTextAreaElement, fieldTop: number): number {
  const lineHeight = Number.parseFloat(getComputedStyle(editor).lineHeight) || DEFAULT_LINE_HEIGHT;
  const least = Math.max(56, 2.5 * lineHeight);
  const room = window.innerHeight - fieldTop - 12;
  // Measured at no height: otherwise the current height counts as text and the box only grows.
  const shown = editor.style.height;
  editor.style.height = '0px';
  const textHeight = editor.scrollHeight;
  editor.style.height = shown;
  return Math.min(Math.max(least, textHeight + 16), Math.min(220, Math.max(least, room)));
}

export function WhereBar(props: WhereBarProps) {
  const { t } = useTranslation();
  const { projectId, dbName, tableName, filter } = props;
  const rootRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const editorRef = useRef<HTMLTextAreaElement>(null);
  const popupRef = useRef<HTMLDivElement>(null);
  const pendingCaret = useRef<{ start: number; end: number } | null>(null);
  const [expanded, setExpanded] = useState(false);
  const [editorHeight, setEditorHeight] = useState(56);
  const [suggestions, setSuggestions] = useState<ColumnSuggestion[]>([]);
  const [active, setActive] = useState(-1);

  const historyStore = whereHistoryStores.get(projectId);
  const historyOpen = useStore(historyStore, (state) => state.isOpen);
  const entries = useStore(historyStore, (state) => state.history[historyKey(dbName, tableName)]);
  const timeColumn = findTimeColumn(props.columns, props.columnTypes);

  useEffect(() => {
    void ensureWhereHistoryLoaded(projectId);
  }, [projectId]);

  // Showing the tab puts the caret in the field with nothing open over it.
  useEffect(() => {
    historyStore.getState().setOpen(false);
    setSuggestions([]);
    setExpanded(false);
    inputRef.current?.focus();
  }, [props.tabId, historyStore]);

  const field = (): Field | null => (expanded ? editorRef.current : inputRef.current);

  useLayoutEffect(() => {
    const target = field();
    const caret = pendingCaret.current;
    if (!target || !caret) return;
    pendingCaret.current = null;
    target.setSelectionRange(caret.start, caret.end);
  });

  useLayoutEffect(() => {
    if (!expanded || !editorRef.current || !inputRef.current) return;
    setEditorHeight(expandedHeight(editorRef.current, inputRef.current.getBoundingClientRect().top));
  }, [expanded, filter]);

  const closePopups = () => {
    setSuggestions([]);
    setActive(-1);
    historyStore.getState().setOpen(false);
  };

  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      const target = event.target as Node;
      if (rootRef.current?.contains(target) || popupRef.current?.contains(target)) return;
      setSuggestions([]);
      historyStore.getState().setOpen(false);
    };
    window.addEventListener('mousedown', onPress, true);
    return () => window.removeEventListener('mousedown', onPress, true);
  }, [historyStore]);

  const refreshSuggestions = (text: string, caret: number) => {
    const next = suggestColumns(props.columns, props.columnTypes, suggestionPrefix(text.slice(0, caret)));
    setSuggestions(next);
    setActive(next.length > 0 ? 0 : -1);
  };

  // Checked after the edit has rendered, so the width is that of the text now shown.
  const maybeExpand = () =>
    requestAnimationFrame(() => {
      const input = inputRef.current;
      if (input && document.activeElement === input && input.scrollWidth > input.clientWidth) {
        pendingCaret.current = { start: input.selectionStart ?? 0, end: input.selectionEnd ?? 0 };
        setExpanded(true);
      }
    });

  const commit = (edit: FieldEdit) => {
    pendingCaret.current = { start: edit.caret, end: edit.caret };
    props.onFilterChange(edit.text);
    refreshSuggestions(edit.text, edit.caret);
  };

  const onChange = (target: Field) => {
    const text = target.value;
    const caret = target.selectionStart ?? text.length;
    const folded = foldLineBreaks(text);
    if (folded !== null) return commit({ text: folded, caret: folded.length });
    const paired = pairArrivedQuote(filter, text, caret);
    commit(paired ?? { text, caret });
  };

  const accept = (suggestion: ColumnSuggestion) => {
    const target = field();
    const caret = target?.selectionStart ?? filter.length;
    const edit = acceptSuggestion(filter, caret, suggestion.name);
    pendingCaret.current = { start: edit.caret, end: edit.caret };
    props.onFilterChange(edit.text);
    setSuggestions([]);
    setActive(-1);
    target?.focus();
  };

  const onKeyDown = (event: KeyboardEvent<Field>) => {
    if (event.nativeEvent.isComposing) return;
    const target = event.currentTarget;
    const listShowing = suggestions.length > 0;
    if (listShowing && (event.key === 'ArrowDown' || event.key === 'ArrowUp')) {
      event.preventDefault();
      setActive((current) => moveActive(current, suggestions.length, event.key === 'ArrowDown' ? 1 : -1));
      return;
    }
    if (listShowing && event.key === 'Escape') {
      event.preventDefault();
      setSuggestions([]);
      return;
    }
    const chosen = active >= 0 ? suggestions[active] : undefined;
    if (chosen && (event.key === 'Tab' || event.key === 'Enter')) {
      event.preventDefault();
      accept(chosen);
      return;
    }
    if (event.key === 'Enter' && !event.shiftKey) {
      event.preventDefault();
      closePopups();
      props.onApply(target.value);
      return;
    }
    if (PAIRED_KEYS.has(event.key) && !event.ctrlKey && !event.metaKey && !event.altKey) {
      const edit = typeCharacter(target.value, target.selectionStart ?? 0, target.selectionEnd ?? 0, event.key);
      if (!edit) return;
      event.preventDefault();
      commit(edit);
    }
  };

  const onEditorBlur = (related: EventTarget | null) => {
    const to = related as Node | null;
    if (to && (rootRef.current?.contains(to) || popupRef.current?.contains(to))) return;
    const editor = editorRef.current;
    if (editor && inputRef.current) inputRef.current.setSelectionRange(editor.selectionStart, editor.selectionEnd);
    setExpanded(false);
  };

  const chooseShortcut = (id: TimeShortcutId) => {
    if (!timeColumn) return;
    const next = applyTimeShortcut(filter, timeColumn, id);
    props.onFilterChange(next);
    historyStore.getState().setOpen(false);
    props.onRun(next);
  };

  const chooseEntry = (condition: string) => {
    pendingCaret.current = { start: condition.length, end: condition.length };
    props.onFilterChange(condition);
    historyStore.getState().setOpen(false);
    field()?.focus();
  };

  const clear = () => {
    setExpanded(false);
    props.onFilterChange('');
    props.onRun('');
    setSuggestions([]);
    inputRef.current?.focus();
  };

  const anchor = (expanded ? editorRef.current : inputRef.current) ?? null;
  const common = {
    value: filter,
    spellCheck: false,
    autoCorrect: 'off',
    autoCapitalize: 'off',
    autoComplete: 'off',
    onKeyDown,
    onClick: (event: { currentTarget: Field }) => refreshSuggestions(event.currentTarget.value, event.currentTarget.selectionStart ?? 0),
  };

  return (
    <div className="where-bar" ref={rootRef} data-testid="where-bar">
      <span className="where-bar-label">{t('filter.where')}</span>
      <Tooltip content={t('filter.history')}>
        <button
          type="button"
          className={`where-bar-button${historyOpen ? ' active' : ''}`}
          aria-label={t('filter.history')}
          aria-expanded={historyOpen}
          data-testid="where-history-button"
          onClick={() => {
            setSuggestions([]);
            historyStore.getState().setOpen(!historyOpen);
          }}
        >
          <svg viewBox="0 0 16 16" aria-hidden="true"><path d="M8 2.5a5.5 5.5 0 1 1-5.2 3.7M2.5 2.5v3.4h3.4M8 5v3.2l2.2 1.4" /></svg>
        </button>
      </Tooltip>
      <div className="where-bar-field">
        <input
          ref={inputRef}
          className="where-bar-input"
          data-testid="where-input"
          placeholder={t('filter.placeholder')}
          {...common}
          onChange={(event) => {
            onChange(event.currentTarget);
            maybeExpand();
          }}
          onFocus={(event) => {
            refreshSuggestions(event.currentTarget.value, event.currentTarget.selectionStart ?? 0);
            maybeExpand();
          }}
        />
        {expanded && (
          <textarea
            ref={editorRef}
            className="where-bar-editor"
            data-testid="where-editor"
            style={{ height: editorHeight }}
            autoFocus
            {...common}
            onChange={(event) => onChange(event.currentTarget)}
            onBlur={(event) => onEditorBlur(event.relatedTarget)}
          />
        )}
      </div>
      {filter.trim() !== '' && (
        <Tooltip content={t('filter.clear')}>
          <button type="button" className="where-bar-button" aria-label={t('filter.clear')} data-testid="where-clear" onMouseDown={(event) => event.preventDefault()} onClick={clear}>
            <svg viewBox="0 0 16 16" aria-hidden="true"><path d="M4 4l8 8M12 4l-8 8" /></svg>
          </button>
        </Tooltip>
      )}
      <Tooltip content={props.isExecuting ? t('filter.stop') : t('filter.run')}>
        <button
          type="button"
          className={`where-bar-run${props.isExecuting ? ' stop' : ''}`}
          data-testid="where-run"
          aria-label={props.isExecuting ? t('filter.stop') : t('filter.run')}
          onClick={() => (props.isExecuting ? props.onStop() : props.onApply(filter))}
        >
          {props.isExecuting ? (
            <svg viewBox="0 0 16 16" aria-hidden="true"><rect x="4" y="4" width="8" height="8" rx="1" /></svg>
          ) : (
            <svg viewBox="0 0 16 16" aria-hidden="true"><path d="M5 3.5v9l7-4.5z" /></svg>
          )}
        </button>
      </Tooltip>
      {(suggestions.length > 0 || historyOpen) && anchor && (
        <WherePopup
          ref={popupRef}
          anchor={anchor}
          mode={historyOpen ? 'history' : 'suggestions'}
          suggestions={suggestions}
          active={active}
          onHover={setActive}
          onAccept={accept}
          timeColumn={timeColumn}
          entries={entries ?? []}
          onShortcut={chooseShortcut}
          onChooseEntry={chooseEntry}
          onDeleteEntry={(condition) => void forgetWhereCondition(projectId, dbName, tableName, condition)}
        />
      )}
    </div>
  );
}
