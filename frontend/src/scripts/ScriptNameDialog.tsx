import { useLayoutEffect, useRef, useState, type FormEvent, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { useNamePromptStore } from './namePrompt.ts';

const SELECT_DELAY_MS = 50;

function NameForm({ initialName }: { initialName: string }) {
  const { t } = useTranslation();
  const answer = useNamePromptStore((state) => state.answer);
  const [name, setName] = useState(initialName);
  const [error, setError] = useState(false);
  const input = useRef<HTMLInputElement>(null);

  useLayoutEffect(() => {
    input.current?.focus();
    const timer = setTimeout(() => input.current?.select(), SELECT_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (name.trim() === '') return setError(true);
    answer(name.trim());
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    event.stopPropagation();
    answer(null);
  };

  return (
    <div className="modal-backdrop" data-testid="script-name-dialog" onMouseDown={(event) => event.target === event.currentTarget && answer(null)}>
      <form className="modal script-name-modal" role="dialog" aria-modal="true" aria-labelledby="script-name-title" onSubmit={submit} onKeyDown={onKeyDown}>
        <h2 id="script-name-title">{t('renameScript.title')}</h2>
        <p className="modal-text">{t('renameScript.description')}</p>
        <label className="field">
          <span>{t('renameScript.label')}</span>
          <input
            ref={input}
            data-testid="script-name-input"
            value={name}
            placeholder={t('renameScript.placeholder')}
            spellCheck={false}
            aria-invalid={error}
            onChange={(event) => {
              setName(event.target.value);
              setError(false);
            }}
          />
        </label>
        {error && (
          <p className="field-error" role="alert" data-testid="script-name-error">
            {t('renameScript.nameRequired')}
          </p>
        )}
        <div className="modal-actions">
          <button type="button" className="secondary" onClick={() => answer(null)}>
            {t('common.cancel')}
          </button>
          <button type="submit" className="primary" data-testid="script-name-save">
            {t('common.save')}
          </button>
        </div>
      </form>
    </div>
  );
}

/** Shows the "Save script" naming question while one is pending. */
export function ScriptNameDialogHost() {
  const request = useNamePromptStore((state) => state.request);
  if (!request) return null;
  return createPortal(<NameForm key={request.id} initialName={request.initialName} />, document.body);
}
