import { useLayoutEffect, useRef, useState, type FormEvent, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { usePathPromptStore, type PathPromptRequest } from './pathPrompt.ts';

function PathDialogBody({ request }: { request: PathPromptRequest }) {
  const { t } = useTranslation();
  const answer = usePathPromptStore((state) => state.answer);
  const [path, setPath] = useState(request.initialPath);
  const input = useRef<HTMLInputElement>(null);

  useLayoutEffect(() => {
    const field = input.current;
    if (!field) return;
    field.focus();
    // Caret at the end, where the file name goes.
    field.setSelectionRange(field.value.length, field.value.length);
  }, []);

  const title = request.title || t(request.kind === 'open' ? 'pathDialog.openTitle' : 'pathDialog.saveTitle');
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (path.trim() !== '') answer(request.id, path.trim());
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      answer(request.id, '');
    }
  };

  return (
    <div className="modal-backdrop path-dialog-backdrop" data-testid="path-dialog">
      <form className="modal" role="dialog" aria-modal="true" aria-labelledby="path-dialog-title" onSubmit={submit} onKeyDown={onKeyDown}>
        <h2 id="path-dialog-title">{title}</h2>
        <label className="field">
          <span>{t('pathDialog.pathLabel')}</span>
          <input
            ref={input}
            data-testid="path-dialog-input"
            value={path}
            spellCheck={false}
            onChange={(event) => setPath(event.target.value)}
          />
        </label>
        <div className="modal-actions">
          <button type="button" className="secondary" data-testid="path-dialog-cancel" onClick={() => answer(request.id, '')}>
            {t('common.cancel')}
          </button>
          <button type="submit" className="primary" data-testid="path-dialog-ok" disabled={path.trim() === ''}>
            {t('common.ok')}
          </button>
        </div>
      </form>
    </div>
  );
}

/** Shows the oldest pending path request, if any. */
export function PathDialogHost() {
  const request = usePathPromptStore((state) => state.queue[0]);
  return request ? <PathDialogBody key={request.id} request={request} /> : null;
}
