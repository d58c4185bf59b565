// The Copy for AI dialog of one workspace: prompt with @mentions, the selected tables, copy and
// copy & open. A click beside it or Escape minimises it to the resume chip.

import { useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { copyAndOpen, copyPrompt } from './copyActions.ts';
import { addSelectedTable, closeDraft, editPrompt, minimizeDraft, removeSelectedTable, restoreDraft, useDraft, useDrafts } from './draftStore.ts';
import { activeMention, insertMention, mentionCandidates, type ActiveMention } from './mentions.ts';
import { MentionPanel } from './MentionPanel.tsx';
import { TableChips } from './TableChips.tsx';
import { availableAssistants } from './targets.ts';
import { usePromptTables } from './usePromptTables.ts';

export function CopyForAiDialog({ projectId }: { projectId: string }) {
  const { t } = useTranslation();
  const draft = useDraft(projectId);
  const tables = usePromptTables(projectId);
  const assistants = useMemo(() => availableAssistants(), []);
  const promptRef = useRef<HTMLTextAreaElement>(null);
  const pendingCaret = useRef<number | null>(null);
  const [mention, setMention] = useState<ActiveMention | null>(null);
  const [highlight, setHighlight] = useState(0);
  const mentionRef = useRef(mention);
  useEffect(() => {
    mentionRef.current = mention;
  });

  const rows = useMemo(
    () => (mention ? mentionCandidates(mention.query, tables, draft.selectedTables) : []),
    [mention, tables, draft.selectedTables],
  );
  useEffect(() => setHighlight(0), [mention?.query, rows.length]);

  // Each time the dialog shows, the prompt takes the focus with the caret at the end.
  useEffect(() => {
    const field = promptRef.current;
    if (!field) return;
    field.focus();
    field.setSelectionRange(field.value.length, field.value.length);
  }, []);

  useLayoutEffect(() => {
    const field = promptRef.current;
    if (field && pendingCaret.current !== null) {
      field.setSelectionRange(pendingCaret.current, pendingCaret.current);
      pendingCaret.current = null;
    }
  });

  const trackMention = () => {
    const field = promptRef.current;
    if (field) setMention(activeMention(field.value, field.selectionStart));
  };

  const pick = (name: string) => {
    const field = promptRef.current;
    const caret = field?.selectionStart ?? draft.prompt.length;
    const edit = insertMention(draft.prompt, caret, name, tables);
    if (edit.text !== draft.prompt) editPrompt(projectId, edit.text, tables);
    addSelectedTable(projectId, name);
    pendingCaret.current = edit.caret;
    setMention(null);
    field?.focus();
  };

  const copy = () => void copyPrompt(projectId, tables);

  const onPromptKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (mention && rows.length > 0) {
      const key = event.key;
      if (key === 'ArrowDown' || key === 'ArrowUp') {
        event.preventDefault();
        const step = key === 'ArrowDown' ? 1 : -1;
        setHighlight((current) => (current + step + rows.length) % rows.length);
        return;
      }
      if (key === 'Enter' || key === 'Tab') {
        event.preventDefault();
        pick(rows[highlight] ?? rows[0] ?? '');
        return;
      }
      if (key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        setMention(null);
        return;
      }
    }
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      copy();
    }
  };

  // On the window: Escape must work after a button that held the focus got disabled.
  useLayoutEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      event.preventDefault();
      if (mentionRef.current) setMention(null);
      else minimizeDraft(projectId);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [projectId]);

  const busy = draft.busy;
  return (
    <div className="ai-backdrop" data-testid="copy-for-ai-backdrop" onMouseDown={(event) => event.target === event.currentTarget && minimizeDraft(projectId)}>
      <div className="ai-dialog dialog-surface" role="dialog" aria-modal="true" aria-labelledby="ai-dialog-title" data-testid="copy-for-ai-dialog">
        <header className="ai-head">
          <div>
            <h2 id="ai-dialog-title">{t('copyForAi.title')}</h2>
            <p className="ai-subtitle">{t('copyForAi.subtitle')}</p>
          </div>
          <div className="ai-head-actions">
            <button type="button" className="ai-ghost" disabled={busy} onClick={() => minimizeDraft(projectId)}>
              {t('copyForAi.minimize')}
            </button>
            <button type="button" className="ai-ghost" data-testid="ai-close" onClick={() => closeDraft(projectId)}>
              {t('copyForAi.close')}
            </button>
          </div>
        </header>
        <div className="ai-body">
          <label className="ai-prompt">
            <span className="ai-label">{t('copyForAi.prompt')}</span>
            <textarea
              ref={promptRef}
              rows={12}
              value={draft.prompt}
              placeholder={t('copyForAi.placeholder')}
              spellCheck={false}
              autoCorrect="off"
              autoCapitalize="off"
              data-testid="ai-prompt"
              onChange={(event) => {
                editPrompt(projectId, event.target.value, tables);
                setMention(activeMention(event.target.value, event.target.selectionStart));
              }}
              onClick={trackMention}
              onKeyUp={(event) => {
                if (!['ArrowDown', 'ArrowUp', 'Enter', 'Tab', 'Escape'].includes(event.key)) trackMention();
              }}
              onKeyDown={onPromptKey}
            />
          </label>
          <MentionPanel mention={mention} rows={rows} highlight={highlight} onPick={pick} />
        </div>
        <TableChips tables={draft.selectedTables} onRemove={(name) => removeSelectedTable(projectId, name)} />
        {draft.error && (
          <div className="ai-error" role="alert" data-testid="ai-error">
            {draft.error}
          </div>
        )}
        {assistants.length > 0 && (
          <div className="ai-targets">
            <span className="ai-label">{t('copyForAi.openIn')}</span>
            {assistants.map((assistant) => {
              const name = t(`copyForAi.targets.${assistant.id}`);
              return (
                <button
                  key={assistant.id}
                  type="button"
                  className="ai-target"
                  data-target={assistant.id}
                  disabled={busy}
                  title={t('copyForAi.openInTooltip', { name })}
                  onClick={() => void copyAndOpen(projectId, tables, assistant)}
                >
                  {name}
                </button>
              );
            })}
          </div>
        )}
        <footer className="ai-foot">
          <span className="ai-muted">{t('copyForAi.footerHint')}</span>
          <button type="button" className="ai-ghost" disabled={busy} onClick={() => minimizeDraft(projectId)}>
            {t('copyForAi.minimize')}
          </button>
          <button type="button" className="primary" data-testid="ai-copy" disabled={busy} onClick={copy}>
            {busy ? t('copyForAi.copying') : t('copyForAi.copy')}
          </button>
        </footer>
      </div>
    </div>
  );
}

/** The workspace's dialog or its resume chip, whichever the mode asks for. */
export default function CopyForAiView({ projectId }: { projectId: string }) {
  const { t } = useTranslation();
  const mode = useDrafts((state) => state.drafts[projectId]?.mode ?? 'closed');
  if (mode === 'open') return <CopyForAiDialog projectId={projectId} />;
  if (mode !== 'minimized') return null;
  return (
    <button type="button" className="ai-resume-chip" data-testid="ai-resume" onClick={() => restoreDraft(projectId)}>
      {t('copyForAi.restore')}
    </button>
  );
}

