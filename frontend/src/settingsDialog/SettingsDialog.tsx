// The settings dialog: seven tabs, a draft of the form fields that "Apply and close" stores,
// and shortcuts and snippets that are stored as soon as they change.

import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Snippet } from '../console/completion/snippets/builtins.ts';
import { useSnippetStore } from '../console/completion/snippets/snippetStore.ts';
import { useSettingsStore } from '../shell/settings/settingsStore.ts';
import { shortcutAction, type ShortcutActionId } from '../shell/shortcuts/index.ts';
import { currentPlatformIsMac } from '../shell/shortcuts/shortcutText.ts';
import { AboutTab } from './AboutTab.tsx';
import { applyDraft, draftDiffers, draftFromSettings, type SettingsDraft, type StoredFields } from './draft.ts';
import { EditorTab } from './EditorTab.tsx';
import { GeneralTab } from './GeneralTab.tsx';
import { GridTab } from './GridTab.tsx';
import { GuideTab } from './GuideTab.tsx';
import { captureKey } from './shortcutCapture.ts';
import { ShortcutsTab } from './ShortcutsTab.tsx';
import { DeleteSnippetConfirm, SnippetEditor } from './SnippetEditor.tsx';
import { SnippetsTab } from './SnippetsTab.tsx';
import { asSettingsTab, SETTINGS_TABS, type SettingsTab } from './tabs.ts';
import { useUpdateStore } from './updateStore.ts';
import './settingsDialog.css';

const isMac = currentPlatformIsMac();

function useStoredFields(): StoredFields {
  const s = useSettingsStore;
  return {
    locale: s((state) => state.locale),
    defaultDisplayLimit: s((state) => state.defaultDisplayLimit),
    themeMode: s((state) => state.themeMode),
    themePalette: s((state) => state.themePalette),
    editorTheme: s((state) => state.editorTheme),
    uiFontFamily: s((state) => state.uiFontFamily),
    editorFontFamily: s((state) => state.editorFontFamily),
    editorFontSize: s((state) => state.editorFontSize),
    uiScale: s((state) => state.uiScale),
    gridRenderMode: s((state) => state.gridRenderMode),
    columnWidthDensity: s((state) => state.columnWidthDensity),
    columnWidthMode: s((state) => state.columnWidthMode),
    reopenProjectsOnStart: s((state) => state.reopenProjectsOnStart),
  };
}

export default function SettingsDialog() {
  const { t } = useTranslation();
  const initialTab = useSettingsStore((state) => state.settingsModalTab);
  const close = useSettingsStore((state) => state.closeSettingsModal);
  const stored = useStoredFields();
  const updateAvailable = useUpdateStore((state) => state.status === 'available');

  const [tab, setTab] = useState<SettingsTab>(() => asSettingsTab(initialTab));
  const [draft, setDraft] = useState<SettingsDraft>(() => draftFromSettings(stored));
  const [applying, setApplying] = useState(false);
  const [snippetDraft, setSnippetDraft] = useState<Snippet | null>(null);
  const [snippetToDelete, setSnippetToDelete] = useState<Snippet | null>(null);
  const [snippetSearch, setSnippetSearch] = useState('');
  const [capturing, setCapturing] = useState<ShortcutActionId | null>(null);
  const [captureError, setCaptureError] = useState<string | null>(null);
  const dialogRef = useRef<HTMLDivElement>(null);

  // A tab asked for while the dialog is open (e.g. the toolbar's update button) is shown.
  useEffect(() => setTab(asSettingsTab(initialTab)), [initialTab]);

  // The draft follows the store: a stored value that changes refills the fields (the language
  // only when the dialog opens, i.e. on mount).
  const storedKey = JSON.stringify({ ...stored, locale: undefined });
  const firstFill = useRef(true);
  useEffect(() => {
    if (firstFill.current) {
      firstFill.current = false;
      return;
    }
    setDraft((current) => ({ ...draftFromSettings(stored), locale: current.locale }));
  }, [storedKey]);

  // Focus moves into the dialog and back to where it was when the dialog goes.
  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    dialogRef.current?.focus();
    return () => previous?.focus();
  }, []);

  const switchTab = (next: SettingsTab) => {
    setCapturing(null);
    setTab(next);
  };

  const apply = useCallback(async () => {
    const state = useSettingsStore.getState();
    if (applying) return;
    setApplying(true);
    try {
      const next = await applyDraft(draft, state, state);
      setDraft(next);
      close();
    } catch (error) {
      // The language could not be switched: nothing else is stored and the dialog stays.
      console.error('Failed to apply settings', error);
    } finally {
      setApplying(false);
    }
  }, [applying, draft, close]);

  const keyState = useRef({ capturing, snippetDraft, snippetToDelete, close });
  keyState.current = { capturing, snippetDraft, snippetToDelete, close };

  // The dialog takes every key press first while it is open; once it unmounts the listener goes
  // with it, so the workspace shortcuts are back however the dialog was closed.
  useLayoutEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const current = keyState.current;
      if (current.capturing) {
        event.preventDefault();
        event.stopImmediatePropagation();
        if (event.repeat) return;
        const settings = useSettingsStore.getState();
        const outcome = captureKey(event, current.capturing, settings.shortcuts, isMac);
        if (outcome.kind === 'cancel') setCapturing(null);
        else if (outcome.kind === 'conflict') {
          const labelKey = shortcutAction(outcome.with)?.labelKey;
          setCaptureError(t('settings.shortcuts.conflict', { action: labelKey ? t(labelKey) : outcome.with }));
        } else if (outcome.kind === 'assign') {
          settings.setShortcut(current.capturing, outcome.text);
          setCapturing(null);
          setCaptureError(null);
        }
        return;
      }
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopImmediatePropagation();
      if (current.snippetToDelete) setSnippetToDelete(null);
      else if (current.snippetDraft) setSnippetDraft(null);
      else current.close();
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, [t]);

  const saveSnippet = async (snippet: Snippet) => {
    setSnippetDraft(null);
    await useSnippetStore.getState().save(snippet);
  };
  const deleteSnippet = async (snippet: Snippet) => {
    setSnippetToDelete(null);
    if (snippetDraft?.id === snippet.id) setSnippetDraft(null);
    await useSnippetStore.getState().remove(snippet.id);
  };

  const draftProps = { draft, onChange: (patch: Partial<SettingsDraft>) => setDraft((current) => ({ ...current, ...patch })), onSubmit: () => void apply() };
  const dirty = draftDiffers(draft, stored);

  return (
    <div className="sd-overlay" data-testid="settings-backdrop" onMouseDown={(event) => event.target === event.currentTarget && close()}>
      <div ref={dialogRef} tabIndex={-1} className="sd-dialog" role="dialog" aria-modal="true" aria-labelledby="sd-title" data-testid="settings-dialog">
        <header className="sd-header">
          <h2 id="sd-title">{t('common.settings')}</h2>
          <button type="button" className="sd-close" aria-label={t('common.close')} data-testid="settings-close-x" onClick={close}>
            <svg viewBox="0 0 16 16" width="14" height="14" aria-hidden="true">
              <path d="M4 4l8 8M12 4l-8 8" stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" />
            </svg>
          </button>
        </header>
        <div className="sd-body">
          <nav className="sd-tabs" role="tablist" aria-label={t('settings.tabs.label')} aria-orientation="vertical">
            {SETTINGS_TABS.map((item) => (
              <button
                key={item.id}
                type="button"
                role="tab"
                aria-selected={tab === item.id}
                className={`sd-tab${tab === item.id ? ' is-active' : ''}`}
                data-testid={`settings-tab-${item.id}`}
                onClick={() => switchTab(item.id)}
              >
                {t(item.labelKey)}
                {item.id === 'about' && updateAvailable && <span className="sd-tab-dot" data-testid="about-tab-dot" aria-hidden="true" />}
              </button>
            ))}
          </nav>
          <div className="sd-content" role="tabpanel">
            {tab === 'general' && <GeneralTab {...draftProps} />}
            {tab === 'guide' && <GuideTab onManageSnippets={() => switchTab('snippets')} />}
            {tab === 'editor' && <EditorTab {...draftProps} />}
            {tab === 'grid' && <GridTab {...draftProps} />}
            {tab === 'snippets' && <SnippetsTab search={snippetSearch} onSearch={setSnippetSearch} onOpen={setSnippetDraft} onDelete={setSnippetToDelete} />}
            {tab === 'shortcuts' && (
              <ShortcutsTab
                isMac={isMac}
                capturing={capturing}
                error={captureError}
                onCapture={(id) => {
                  setCaptureError(null);
                  setCapturing(id);
                }}
                onClear={(id) => {
                  setCapturing(null);
                  setCaptureError(null);
                  useSettingsStore.getState().setShortcut(id, '');
                }}
                onReset={(id) => {
                  setCapturing(null);
                  setCaptureError(null);
                  useSettingsStore.getState().resetShortcut(id);
                }}
              />
            )}
            {tab === 'about' && <AboutTab />}
          </div>
        </div>
        <footer className="sd-footer">
          <button type="button" className="sd-button" data-testid="settings-close" onClick={close}>
            {t('common.close')}
          </button>
          <button type="button" className="sd-button sd-primary" data-testid="settings-apply" disabled={!dirty || applying} onClick={() => void apply()}>
            {t('common.applyAndClose')}
          </button>
        </footer>
      </div>
      {snippetDraft && <SnippetEditor snippet={snippetDraft} onChange={setSnippetDraft} onSave={(snippet) => void saveSnippet(snippet)} onClose={() => setSnippetDraft(null)} />}
      {snippetToDelete && <DeleteSnippetConfirm snippet={snippetToDelete} onCancel={() => setSnippetToDelete(null)} onConfirm={() => void deleteSnippet(snippetToDelete)} />}
    </div>
  );
}
