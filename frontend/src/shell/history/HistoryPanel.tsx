import { useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import type { HistoryEntryRecord } from '../../bridge/records.ts';
import { Tooltip } from '../../ui/Tooltip.tsx';
import { CloseIcon, CopyIcon, HistoryIcon, SearchIcon } from '../workspace/icons.tsx';
import { newConsoleWithText } from '../workspace/workspaceActions.ts';
import { workspaceTabsStores } from '../workspace/workspaceTabsStore.ts';
import { DateTimePicker } from './DateTimePicker.tsx';
import { collapseWhitespace, defaultRange, filterHistory, formatHistoryTime, type HistoryFilter } from './historyFilter.ts';
import './history.css';
import { writeClipboardText } from '../../ui/clipboard.ts';

const COPIED_MS = 1500;

/** Search text and the internal-query switch outlive one opening of the panel. */
const remembered = new Map<string, { search: string; excludeInternal: boolean }>();

const OpenIcon = () => (
  <svg width="14" height="14" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.4" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
    <path d="M9 3h4v4M13 3 7.5 8.5M11 9.5V13H3V5h3.5" />
  </svg>
);
const CheckIcon = () => (
  <svg width="14" height="14" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
    <path d="M3.5 8.5l3 3 6-7" />
  </svg>
);

export function HistoryPanel({ projectId }: { projectId: string }) {
  const { t } = useTranslation();
  const history = workspaceTabsStores.use(projectId, (state) => state.sqlHistory);
  const setOpen = workspaceTabsStores.use(projectId, (state) => state.setHistoryModalOpen);
  const [initial] = useState<HistoryFilter>(() => ({ ...(remembered.get(projectId) ?? { search: '', excludeInternal: true }), ...defaultRange(Date.now()) }));
  const [search, setSearch] = useState(initial.search);
  const [start, setStart] = useState(initial.start);
  const [end, setEnd] = useState(initial.end);
  const [exclude, setExclude] = useState(initial.excludeInternal);
  const [applied, setApplied] = useState<HistoryFilter>(initial);
  const [selected, setSelected] = useState(0);
  const [copiedId, setCopiedId] = useState<string | null>(null);
  const panel = useRef<HTMLDivElement>(null);
  const searchInput = useRef<HTMLInputElement>(null);
  const list = useMemo(() => filterHistory(history, applied), [history, applied]);

  useLayoutEffect(() => searchInput.current?.focus(), []);
  useEffect(() => {
    panel.current?.querySelector(`[data-row-index="${selected}"]`)?.scrollIntoView({ block: 'nearest' });
  }, [selected]);
  useEffect(() => {
    if (!copiedId) return;
    const timer = setTimeout(() => setCopiedId(null), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copiedId]);

  const apply = (filter: HistoryFilter) => {
    setApplied(filter);
    setSelected(0);
    remembered.set(projectId, { search: filter.search, excludeInternal: filter.excludeInternal });
  };
  const close = () => setOpen(false);
  const openEntry = (entry: HistoryEntryRecord | undefined) => {
    if (!entry) return;
    newConsoleWithText(projectId, entry.query);
    close();
  };
  const copy = (entry: HistoryEntryRecord) => {
    writeClipboardText(entry.query)
      .then(() => setCopiedId(entry.id))
      .catch(() => undefined);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      return close();
    }
    const inField = (event.target as Element).closest('input, select, button');
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      if ((event.target as Element).closest('select')) return;
      event.preventDefault();
      setSelected((index) => Math.max(0, Math.min(list.length - 1, index + (event.key === 'ArrowDown' ? 1 : -1))));
    } else if (event.key === 'Enter' && !inField) {
      event.preventDefault();
      openEntry(list[selected]);
    }
  };

  const closeLabel = t('common.withShortcut', { label: t('common.close'), shortcut: 'Esc' });
  return createPortal(
    <div className="modal-backdrop history-backdrop" onMouseDown={(event) => event.target === event.currentTarget && close()}>
      <div ref={panel} className="history-panel dialog-surface" role="dialog" aria-modal="true" aria-label={t('history.title')} tabIndex={-1} data-testid="history-panel" onKeyDown={onKeyDown}>
        <div className="history-header">
          <HistoryIcon size={16} />
          <h2>{t('history.title')}</h2>
          <span className="history-badge" data-testid="history-count">{`${list.length} / ${history.length}`}</span>
          <Tooltip content={closeLabel}>
            <button type="button" className="history-icon-button icon-button" aria-label={closeLabel} onClick={close}>
              <CloseIcon size={14} />
            </button>
          </Tooltip>
        </div>
        <div className="history-filters">
          <div className="history-search">
            <SearchIcon size={13} />
            <input
              ref={searchInput}
              value={search}
              placeholder={t('history.searchPlaceholder')}
              data-testid="history-search"
              spellCheck={false}
              onChange={(event) => setSearch(event.target.value)}
              onKeyDown={(event) => {
                if (event.key !== 'Enter') return;
                event.preventDefault();
                apply({ ...applied, search });
              }}
            />
            {search && (
              <button
                type="button"
                className="history-icon-button icon-button"
                aria-label={t('history.clearSearch')}
                onClick={() => {
                  setSearch('');
                  apply({ ...applied, search: '' });
                }}
              >
                <CloseIcon size={12} />
              </button>
            )}
          </div>
          <DateTimePicker value={start} label={t('history.startTime')} onChange={setStart} testId="history-start" />
          <span className="history-range-sep">-</span>
          <DateTimePicker value={end} label={t('history.endTime')} onChange={setEnd} testId="history-end" />
          <button
            type="button"
            className={`history-toggle${exclude ? ' active' : ''}`}
            aria-pressed={exclude}
            data-testid="history-exclude-internal"
            onClick={() => {
              setExclude(!exclude);
              apply({ ...applied, excludeInternal: !exclude });
            }}
          >
            {t('history.excludeInternal')}
          </button>
          <button type="button" className="primary" data-testid="history-apply" onClick={() => apply({ search, start, end, excludeInternal: exclude })}>
            {t('common.search')}
          </button>
          <button
            type="button"
            className="secondary"
            onClick={() => {
              const defaults = { search: '', excludeInternal: true, ...defaultRange(Date.now()) };
              setSearch(defaults.search);
              setStart(defaults.start);
              setEnd(defaults.end);
              setExclude(true);
              apply(defaults);
            }}
          >
            {t('common.reset')}
          </button>
        </div>
        <div className="history-table-wrap">
          {list.length === 0 ? (
            <div className="history-empty" data-testid="history-empty">
              <HistoryIcon size={40} />
              <span>{t('history.empty')}</span>
            </div>
          ) : (
            <table className="history-table">
              <colgroup>
                <col style={{ width: 145 }} />
                <col />
                <col style={{ width: 100 }} />
                <col style={{ width: 80 }} />
                <col style={{ width: 85 }} />
                <col style={{ width: 68 }} />
              </colgroup>
              <thead>
                <tr>
                  <th>{t('history.columnTime')}</th>
                  <th>{t('history.columnSql')}</th>
                  <th className="center">{t('history.columnStatus')}</th>
                  <th className="num">{t('history.columnRows')}</th>
                  <th className="num">{t('history.columnDuration')}</th>
                  <th aria-hidden="true" />
                </tr>
              </thead>
              <tbody>
                {list.map((entry, index) => {
                  const ok = entry.status !== 'error';
                  return (
                    <tr
                      key={entry.id}
                      className={index === selected ? 'selected' : undefined}
                      aria-selected={index === selected}
                      data-row-index={index}
                      data-testid="history-row"
                      onClick={() => setSelected(index)}
                      onDoubleClick={() => openEntry(entry)}
                    >
                      <td className="history-time">{formatHistoryTime(entry.timestamp)}</td>
                      <td className="history-sql">
                        <Tooltip content={entry.query} className="history-sql-wrap">
                          <span className="history-sql-text">{collapseWhitespace(entry.query)}</span>
                        </Tooltip>
                      </td>
                      <td className="center">
                        {ok ? (
                          <span className="history-status success">{t('history.success')}</span>
                        ) : (
                          <Tooltip content={entry.remarks}>
                            <span className="history-status error">{t('history.error')}</span>
                          </Tooltip>
                        )}
                      </td>
                      <td className="num">{ok ? entry.rows : '-'}</td>
                      <td className="num">{entry.timeMs >= 0 ? `${entry.timeMs}ms` : '-'}</td>
                      <td className="history-actions">
                        <Tooltip content={copiedId === entry.id ? t('history.copied') : t('history.copySql')}>
                          <button type="button" className="history-icon-button icon-button" aria-label={t('history.copySql')} onClick={() => copy(entry)}>
                            {copiedId === entry.id ? <CheckIcon /> : <CopyIcon size={14} />}
                          </button>
                        </Tooltip>
                        <Tooltip content={t('history.openInConsole')}>
                          <button type="button" className="history-icon-button icon-button" aria-label={t('history.openInConsole')} data-testid="history-open" onClick={() => openEntry(entry)}>
                            <OpenIcon />
                          </button>
                        </Tooltip>
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          )}
        </div>
        <div className="history-footer">{t('history.footerHint')}</div>
      </div>
    </div>,
    document.body,
  );
}
