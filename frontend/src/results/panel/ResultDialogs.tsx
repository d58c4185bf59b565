// The workspace's cell details and row data dialogs (loaded on first use with the code view).

import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { QueryResult } from '../../bridge/records.ts';
import { DBService } from '../../bridge/methods.ts';
import { matchesShortcut, useShortcut } from '../../shell/shortcuts/index.ts';
import { CodeView } from '../../console/codeView/index.ts';
import { cellDetailsText } from './cellDetailsText.ts';
import { resultDialogStores, type CellViewMode } from './dialogStore.ts';
import { buildFullValueQuery } from './fullValue.ts';
import { rowDataText } from './rowDataText.ts';
import { isTruncatedPreview, previewByteCount } from './truncated.ts';

interface ModalProps {
  title: string;
  subtitle: string;
  onClose(): void;
  children: ReactNode;
  testId: string;
  onKeyDown?(event: React.KeyboardEvent): void;
}

/** Closes on its button, on Escape, or when a press and the click after it both land on the backdrop. */
function Modal({ title, subtitle, onClose, children, testId, onKeyDown }: ModalProps) {
  const { t } = useTranslation();
  const pressedBackdrop = useRef(false);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  useLayoutEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      closeRef.current();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);
  return (
    <div
      className="results-modal-backdrop"
      onMouseDown={(e) => {
        pressedBackdrop.current = e.target === e.currentTarget;
      }}
      onClick={(e) => {
        if (pressedBackdrop.current && e.target === e.currentTarget) onClose();
        pressedBackdrop.current = false;
      }}
    >
      <div className="results-modal" role="dialog" aria-modal="true" aria-label={title} data-testid={testId} onKeyDown={onKeyDown}>
        <div className="results-modal-head">
          <div>
            <div className="results-modal-title">{title}</div>
            <div className="results-modal-subtitle">{subtitle}</div>
          </div>
          <button type="button" className="results-icon-button" aria-label={t('dataResult.close')} title={t('dataResult.close')} onClick={onClose}>
            {'\u00D7'}
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}

type LoadState = { kind: 'idle' } | { kind: 'loading' } | { kind: 'failed'; message: string } | { kind: 'loaded' };

function CellDetailsDialog({ projectId, runQuery }: { projectId: string; runQuery: ((sql: string) => Promise<QueryResult>) | undefined }) {
  const { t, i18n } = useTranslation();
  const store = resultDialogStores.get(projectId);
  const cell = resultDialogStores.use(projectId, (s) => s.selectedCell);
  const mode = resultDialogStores.use(projectId, (s) => s.cellViewMode);
  const [load, setLoad] = useState<LoadState>({ kind: 'idle' });
  const latestCell = useRef(cell);
  latestCell.current = cell;
  useEffect(() => setLoad({ kind: 'idle' }), [cell?.column, cell?.rowValues]);
  if (!cell) return null;

  const close = () => store.getState().setSelectedCell(null);
  const text = cellDetailsText(cell.value, mode, {
    invalidJson: (value) => t('dataResult.invalidJson', { value }),
    invalidUrl: (value) => t('dataResult.invalidUrl', { value }),
  });
  const truncated = load.kind !== 'loaded' && (cell.previewTruncated || isTruncatedPreview(cell.value));
  const query =
    cell.dbName && cell.tableName && cell.columns && cell.rowValues
      ? buildFullValueQuery({
          dbName: cell.dbName,
          tableName: cell.tableName,
          column: cell.column,
          columns: cell.columns,
          rowValues: cell.rowValues,
          primaryKeyColumns: cell.primaryKeyColumns,
        })
      : null;
  const bytes = previewByteCount(cell.value);

  const loadFull = async () => {
    if (!query) return;
    setLoad({ kind: 'loading' });
    const requested = cell;
    try {
      const run = runQuery ?? ((sql: string) => DBService.ExecuteQuery(cell.connectionId, sql));
      const answer = await run(query);
      if (latestCell.current !== requested) return;
      if (answer.error) {
        setLoad({ kind: 'failed', message: answer.error });
        return;
      }
      const value = answer.rows[0]?.[0] ?? null;
      setLoad({ kind: 'loaded' });
      store.getState().setSelectedCell({ ...requested, value, previewTruncated: false });
    } catch (error) {
      if (latestCell.current !== requested) return;
      setLoad({ kind: 'failed', message: error instanceof Error ? error.message : String(error) });
    }
  };

  let banner: string | null = null;
  if (truncated) {
    if (load.kind === 'loading') banner = t('dataResult.loadingFullValue');
    else if (load.kind === 'failed') banner = t('dataResult.fullValueFailed', { message: load.message });
    else banner = query ? t('dataResult.truncatedBanner') : t('dataResult.fullValueUnavailable');
  }
  const modes: [CellViewMode, string][] = [
    ['raw', t('dataResult.rawValue')],
    ['json', t('dataResult.formattedJson')],
    ['urldecode', t('dataResult.urlDecoded')],
  ];
  return (
    <Modal title={t('dataResult.cellDetails')} subtitle={cell.column} onClose={close} testId="cell-details-dialog">
      <div className="results-modal-modes">
        {modes.map(([id, label]) => (
          <button key={id} type="button" className={`results-tool${mode === id ? ' active' : ''}`} onClick={() => store.getState().setCellViewMode(id)}>
            {label}
          </button>
        ))}
      </div>
      {truncated && (
        <div className={`results-banner${load.kind === 'failed' ? ' error' : ''}`} data-testid="cell-details-banner">
          <span>{banner}</span>
          <button
            type="button"
            className="results-tool"
            data-testid="cell-details-load"
            disabled={!query || load.kind === 'loading'}
            onClick={() => void loadFull()}
          >
            {load.kind === 'loading'
              ? t('dataResult.loadingFullValue')
              : bytes !== null
                ? t('dataResult.loadFullValueBytes', { bytes: bytes.toLocaleString(i18n.language) })
                : t('dataResult.loadFullValue')}
          </button>
        </div>
      )}
      <CodeView text={text} language={mode === 'json' ? 'json' : 'text'} foldGutter wordWrap className="results-code-view" testId="cell-details-text" />
    </Modal>
  );
}

function RowDataDialog({ projectId }: { projectId: string }) {
  const { t } = useTranslation();
  const store = resultDialogStores.get(projectId);
  const request = resultDialogStores.use(projectId, (s) => s.rowData);
  const shortcut = useShortcut('viewRowDetails');
  if (!request) return null;
  const close = () => store.getState().openRowData(null);
  return (
    <Modal
      title={t('dataResult.rowData')}
      subtitle={t('dataResult.rowIndex', { index: request.rowIndex })}
      onClose={close}
      testId="row-data-dialog"
      onKeyDown={(e) => {
        if (shortcut && matchesShortcut(e, shortcut)) {
          e.preventDefault();
          close();
        }
      }}
    >
      <CodeView text={rowDataText(request.rowData, request.columnTypes)} language="json" foldGutter wordWrap autoFocus className="results-code-view" testId="row-data-text" />
    </Modal>
  );
}

export default function ResultDialogs({ projectId, runQuery }: { projectId: string; runQuery?: ((sql: string) => Promise<QueryResult>) | undefined }) {
  return (
    <>
      <CellDetailsDialog projectId={projectId} runQuery={runQuery} />
      <RowDataDialog projectId={projectId} />
    </>
  );
}
