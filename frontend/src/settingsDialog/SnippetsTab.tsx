import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import type { Snippet } from '../console/completion/snippets/builtins.ts';
import { useSnippetStore } from '../console/completion/snippets/snippetStore.ts';
import { filterSnippets, newCustomSnippet } from './snippetDraft.ts';

export interface SnippetsTabProps {
  search: string;
  onSearch: (text: string) => void;
  onOpen: (snippet: Snippet) => void;
  onDelete: (snippet: Snippet) => void;
}

export function SnippetsTab({ search, onSearch, onOpen, onDelete }: SnippetsTabProps) {
  const { t } = useTranslation();
  const snippets = useSnippetStore((state) => state.snippets);
  const loaded = useSnippetStore((state) => state.loaded);
  useEffect(() => {
    if (!loaded) void useSnippetStore.getState().load();
  }, [loaded]);
  const shown = filterSnippets(snippets, search);

  return (
    <div className="sd-section" data-testid="settings-snippets">
      <header className="sd-section-header sd-section-header-row">
        <div>
          <h3>{t('settings.tabs.snippets')}</h3>
          <p>{t('settings.snippets.subtitle')}</p>
        </div>
        <button type="button" className="sd-button sd-primary" data-testid="snippet-new" onClick={() => onOpen(newCustomSnippet())}>
          {t('settings.snippets.new')}
        </button>
      </header>
      <input
        type="search"
        className="sd-search"
        data-testid="snippet-search"
        placeholder={t('settings.snippets.searchPlaceholder')}
        aria-label={t('settings.snippets.searchPlaceholder')}
        value={search}
        onChange={(event) => onSearch(event.target.value)}
      />
      <div className="sd-snippet-list">
        {shown.length === 0 && <div className="sd-empty">{t('settings.snippets.empty')}</div>}
        {shown.map((snippet) => (
          <div key={snippet.id} className="sd-snippet-row" data-testid="snippet-row" data-prefix={snippet.prefix}>
            <code className="sd-snippet-prefix">{snippet.prefix}</code>
            <span className="sd-snippet-description">{snippet.description || t('settings.snippets.noDescription')}</span>
            <span className={`sd-tag${snippet.isBuiltin ? '' : ' sd-tag-custom'}`}>
              {snippet.isBuiltin ? t('settings.snippets.builtin') : t('settings.snippets.custom')}
            </span>
            <button type="button" className="sd-button sd-button-small" data-testid="snippet-open" onClick={() => onOpen({ ...snippet })}>
              {snippet.isBuiltin ? t('settings.snippets.view') : t('settings.snippets.edit')}
            </button>
            {!snippet.isBuiltin && (
              <button type="button" className="sd-button sd-button-small sd-danger-text" data-testid="snippet-delete" onClick={() => onDelete(snippet)}>
                {t('common.delete')}
              </button>
            )}
          </div>
        ))}
      </div>
    </div>
  );
}
