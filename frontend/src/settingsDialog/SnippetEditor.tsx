import { useTranslation } from 'react-i18next';
import type { Snippet } from '../console/completion/snippets/builtins.ts';
import { CodeView } from '../console/codeView/index.ts';
import { canSaveSnippet } from './snippetDraft.ts';

export interface SnippetEditorProps {
  snippet: Snippet;
  onChange: (snippet: Snippet) => void;
  onSave: (snippet: Snippet) => void;
  onClose: () => void;
}

/** Its own modal above the settings; built-ins are shown read-only. */
export function SnippetEditor({ snippet, onChange, onSave, onClose }: SnippetEditorProps) {
  const { t } = useTranslation();
  const readOnly = snippet.isBuiltin;
  return (
    <div className="sd-overlay sd-overlay-top" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div className="sd-subdialog sd-snippet-editor" role="dialog" aria-modal="true" aria-labelledby="sd-snippet-title" data-testid="snippet-editor">
        <header className="sd-subdialog-header">
          <h3 id="sd-snippet-title">{readOnly ? t('settings.snippets.viewTitle') : t('settings.snippets.editTitle')}</h3>
          <p>{readOnly ? t('settings.snippets.readOnlySubtitle') : t('settings.snippets.customSubtitle')}</p>
        </header>
        <div className="sd-snippet-fields">
          <label className="sd-stack-field">
            <span>{t('settings.snippets.prefix')}</span>
            <input data-testid="snippet-prefix" value={snippet.prefix} disabled={readOnly} autoFocus={!readOnly} onChange={(event) => onChange({ ...snippet, prefix: event.target.value })} />
          </label>
          <label className="sd-stack-field">
            <span>{t('settings.snippets.description')}</span>
            <input data-testid="snippet-description" value={snippet.description} disabled={readOnly} onChange={(event) => onChange({ ...snippet, description: event.target.value })} />
          </label>
        </div>
        <div className="sd-stack-field">
          <span>{t('settings.snippets.body')}</span>
          <span className="sd-field-hint">{t('settings.snippets.bodyHint')}</span>
          <div className="sd-snippet-body">
            <CodeView
              text={snippet.body}
              language="sql"
              readOnly={readOnly}
              wordWrap
              enableReplace={false}
              height="220px"
              testId="snippet-body"
              onChange={(body) => onChange({ ...snippet, body })}
            />
          </div>
        </div>
        <footer className="sd-subdialog-footer">
          <button type="button" className="sd-button" data-testid="snippet-cancel" onClick={onClose}>
            {readOnly ? t('common.close') : t('common.cancel')}
          </button>
          {!readOnly && (
            <button type="button" className="sd-button sd-primary" data-testid="snippet-save" disabled={!canSaveSnippet(snippet)} onClick={() => onSave(snippet)}>
              {t('common.save')}
            </button>
          )}
        </footer>
      </div>
    </div>
  );
}

export function DeleteSnippetConfirm({ snippet, onCancel, onConfirm }: { snippet: Snippet; onCancel: () => void; onConfirm: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="sd-overlay sd-overlay-top" onMouseDown={(event) => event.target === event.currentTarget && onCancel()}>
      <div className="sd-subdialog sd-confirm" role="alertdialog" aria-modal="true" aria-labelledby="sd-delete-title" data-testid="snippet-delete-confirm">
        <h3 id="sd-delete-title">{t('settings.snippets.deleteTitle')}</h3>
        <p>{t('settings.snippets.deleteMessage', { prefix: snippet.prefix })}</p>
        <footer className="sd-subdialog-footer">
          <button type="button" className="sd-button" autoFocus onClick={onCancel}>
            {t('common.cancel')}
          </button>
          <button type="button" className="sd-button sd-danger" data-testid="snippet-delete-confirm-button" onClick={onConfirm}>
            {t('common.delete')}
          </button>
        </footer>
      </div>
    </div>
  );
}
