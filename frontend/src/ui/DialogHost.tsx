import { useLayoutEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useDialogQueue, type DialogKind, type DialogRequest } from './dialogQueue.ts';
import './ui.css';

function KindIcon({ kind }: { kind: DialogKind }) {
  const glyph = kind === 'info' ? 'i' : '!';
  return (
    <span className={`dialog-icon dialog-icon-${kind}`} aria-hidden="true">
      {glyph}
    </span>
  );
}

function QueuedDialog({ request }: { request: DialogRequest }) {
  const { t } = useTranslation();
  const settle = useDialogQueue((state) => state.settleCurrent);
  const defaultButton = useRef<HTMLButtonElement>(null);

  useLayoutEffect(() => {
    defaultButton.current?.focus();
  }, [request.id]);

  useLayoutEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopPropagation();
      settle(undefined);
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [settle]);

  const kind: DialogKind = request.type === 'alert' ? request.kind : 'warning';
  const titleId = `dialog-title-${request.id}`;
  return (
    <div
      className="modal-backdrop dialog-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) settle(undefined);
      }}
    >
      <div className="modal queued-dialog" role="alertdialog" aria-modal="true" aria-labelledby={titleId} data-testid="queued-dialog">
        <div className="queued-dialog-head">
          <KindIcon kind={kind} />
          <div className="queued-dialog-titles">
            <h2 id={titleId}>{request.title}</h2>
            {request.type === 'alert' && request.subtitle && <p className="queued-dialog-subtitle">{request.subtitle}</p>}
          </div>
          <button type="button" className="icon-button dialog-close" aria-label={t('common.close')} onClick={() => settle(undefined)}>
            ×
          </button>
        </div>
        <p className="queued-dialog-message">{request.message}</p>
        <div className="modal-actions">
          {request.type === 'alert' ? (
            <button type="button" className="primary" ref={defaultButton} onClick={() => settle(undefined)}>
              {t('common.confirm')}
            </button>
          ) : (
            <>
              <button type="button" className="secondary" onClick={() => settle(undefined)}>
                {request.cancelLabel ?? t('common.cancel')}
              </button>
              {request.actions.map((action) => (
                <button
                  key={action.label}
                  type="button"
                  className={action.style}
                  ref={action.isDefault ? defaultButton : undefined}
                  onClick={() => settle(action.value)}
                >
                  {action.label}
                </button>
              ))}
            </>
          )}
        </div>
      </div>
    </div>
  );
}

/** Shows the head of the dialog queue. */
export function DialogHost() {
  const current = useDialogQueue((state) => state.queue[0]);
  if (!current) return null;
  return <QueuedDialog key={current.id} request={current} />;
}
