// The console's SQL editor: one CodeMirror view per workspace, reused for every script tab,
// with each tab's editor state kept while the view lives.

import { snippet } from '@codemirror/autocomplete';
import { Compartment, EditorSelection, EditorState, type Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { i18next } from '../../i18n/index.ts';
import { useSettingsStore } from '../../shell/settings/settingsStore.ts';
import { useResolvedAppearance } from '../../shell/theme/index.ts';
import { resolveEditorTheme } from '../../shell/theme/editorThemes.ts';
import { registerLiveEditorText, saveScriptTab } from '../../shell/workspace/scriptHooks.ts';
import type { WorkspaceTab } from '../../shell/workspace/workspaceTab.ts';
import { workspaceTabsStores } from '../../shell/workspace/workspaceTabsStore.ts';
import { flushWorkspace, noteEditorView } from '../../shell/workspace/drafts/workspaceDrafts.ts';
import { showToast } from '../../ui/toast.ts';
import { executeQueryForTab } from '../run/executeQuery.ts';
import { statementToRun } from '../statements/index.ts';
import { baseSetup } from './baseSetup.ts';
import { onEditorCommandsChange } from './commandSlots.ts';
import { registerEditorHandle, registerEditorOwner, type ExecuteMode } from './editorHandle.ts';
import { colourSetOf, editorThemeExtension } from './editorTheme.ts';
import { editorExtensions, onEditorExtensionsChange, type EditorExtensionContext } from './extensionSlots.ts';
import { buildKeymaps, type ConsoleKeymaps } from './keymaps.ts';
import { runStatementGutter } from './runGutter.ts';
import { restorableSelection } from './viewState.ts';
import './sqlEditor.css';

const EMPTY_SQL_TOAST_MS = 2500;

export interface SqlEditorProps {
  projectId: string;
  /** The script tab on screen. */
  tab: WorkspaceTab;
  dbName: string;
}

const sizing = EditorView.theme({
  '&': { height: '100%', fontSize: 'var(--editor-font-size, 13px)' },
  '.cm-scroller': { fontFamily: 'var(--editor-font-family)', lineHeight: '1.55' },
});

interface Compartments {
  theme: Compartment;
  high: Compartment;
  gutter: Compartment;
  slots: Compartment;
  editing: Compartment;
}

export function SqlEditor({ projectId, tab, dbName }: SqlEditorProps) {
  const { t } = useTranslation();
  const hostRef = useRef<HTMLDivElement>(null);
  const viewRef = useRef<EditorView | null>(null);
  const shownRef = useRef('');
  const cacheRef = useRef(new Map<string, EditorState>());
  const composingRef = useRef(false);
  const pendingRef = useRef(false);
  const storedTextRef = useRef('');
  const dbNameRef = useRef(dbName);
  dbNameRef.current = dbName;

  const editorTheme = useSettingsStore((state) => state.editorTheme);
  const palette = useSettingsStore((state) => state.themePalette);
  const shortcuts = useSettingsStore((state) => state.shortcuts);
  const appearance = useResolvedAppearance();
  const runLabel = t('sqlEditor.runStatement');

  const compartments = useMemo<Compartments>(
    () => ({ theme: new Compartment(), high: new Compartment(), gutter: new Compartment(), slots: new Compartment(), editing: new Compartment() }),
    [],
  );

  const store = () => workspaceTabsStores.get(projectId).getState();

  // Everything below reads the latest settings through this ref, so the view is built once.
  const live = useRef({ themeExt: [] as Extension, keymaps: null as ConsoleKeymaps | null, runLabel });

  const actions = useMemo(() => {
    const pushText = (view: EditorView) => {
      const current = store().tabs.find((candidate) => candidate.id === shownRef.current);
      if (!current) return;
      const text = view.state.doc.toString();
      const query = text.trim() ? text : '';
      storedTextRef.current = query;
      store().updateTab(current.id, { query, dirty: !!current.dirty || current.query.trim() !== '' || query !== '' });
    };
    const run = (view: EditorView, mode: ExecuteMode): boolean => {
      const { state } = view;
      const main = state.selection.main;
      const text = statementToRun(state.doc.toString(), state.sliceDoc(main.from, main.to), main.head, mode);
      if (!text) {
        showToast(i18next.t('sqlEditor.emptySql'), EMPTY_SQL_TOAST_MS);
        return false;
      }
      void executeQueryForTab(projectId, shownRef.current, text);
      return true;
    };
    const save = async (view: EditorView) => {
      pushText(view);
      try {
        await saveScriptTab(projectId, shownRef.current);
        view.focus();
      } catch (error) {
        console.error('Failed to save script', error);
      }
    };
    return { pushText, run, save };
    // The project is fixed for the life of the view.
  }, [projectId]);

  const context = useMemo<EditorExtensionContext>(
    () => ({
      projectId,
      get dbName() {
        return dbNameRef.current;
      },
      activeTabId: () => shownRef.current,
    }),
    [projectId],
  );

  const keymapsFor = (currentShortcuts: typeof shortcuts) =>
    buildKeymaps(currentShortcuts, 'sql-main', {
      executeSql: (view) => actions.run(view, 'current'),
      saveSql: (view) => {
        void actions.save(view);
        return true;
      },
    });

  const gutterExt = (label: string) =>
    runStatementGutter({ label, run: (sql) => void executeQueryForTab(projectId, shownRef.current, sql) });

  const reconfigureAll = (view: EditorView) => {
    const { themeExt, keymaps, runLabel: label } = live.current;
    if (!keymaps) return;
    view.dispatch({
      effects: [
        compartments.theme.reconfigure(themeExt),
        compartments.high.reconfigure(keymaps.high),
        compartments.gutter.reconfigure(gutterExt(label)),
        compartments.slots.reconfigure(editorExtensions(context)),
        compartments.editing.reconfigure(keymaps.editing),
      ],
    });
  };

  const extensionsFor = (): Extension[] => {
    const { themeExt, keymaps, runLabel: label } = live.current;
    return [
      compartments.theme.of(themeExt),
      compartments.high.of(keymaps?.high ?? []),
      compartments.gutter.of(gutterExt(label)),
      baseSetup(),
      compartments.slots.of(editorExtensions(context)),
      compartments.editing.of(keymaps?.editing ?? []),
      keymaps?.standard ?? [],
      sizing,
      EditorView.updateListener.of((update) => {
        // The draft keeps the caret too; the note only arms a timer, so typing stays cheap.
        if (update.selectionSet && shownRef.current) noteEditorView(projectId);
        if (!update.docChanged) return;
        if (composingRef.current || update.view.composing) {
          pendingRef.current = true;
          return;
        }
        actions.pushText(update.view);
      }),
      EditorView.domEventHandlers({
        compositionstart: () => {
          composingRef.current = true;
          return false;
        },
        blur: () => {
          // Leaving the editor is a moment to write its draft at once.
          flushWorkspace(projectId);
          return false;
        },
        compositionend: (_event, view) => {
          composingRef.current = false;
          if (pendingRef.current) {
            pendingRef.current = false;
            actions.pushText(view);
          }
          return false;
        },
      }),
    ];
  };

  const stateFor = (target: WorkspaceTab): EditorState => {
    const cached = cacheRef.current.get(target.id);
    if (cached) {
      const text = cached.doc.toString();
      if (text === target.query || (target.query === '' && text.trim() === '')) return cached;
    }
    const selection = restorableSelection(store().editorViewStates[target.id], target.query.length);
    return EditorState.create({ doc: target.query, selection: selection ? EditorSelection.fromJSON(selection) : undefined, extensions: extensionsFor() });
  };

  const rememberShown = (view: EditorView) => {
    const id = shownRef.current;
    if (!id) return;
    if (pendingRef.current) {
      pendingRef.current = false;
      actions.pushText(view);
    }
    cacheRef.current.set(id, view.state);
    store().setEditorViewState(id, view.state.selection.toJSON() as Record<string, unknown>);
    store().setEditorScrollTop(id, view.scrollDOM.scrollTop);
  };

  const show = (view: EditorView, target: WorkspaceTab) => {
    const state = stateFor(target);
    view.setState(state);
    cacheRef.current.set(target.id, state);
    // A cached state may predate a settings change: bring it up to date.
    reconfigureAll(view);
    shownRef.current = target.id;
    storedTextRef.current = target.query;
    const top = store().editorScrollTops[target.id] ?? 0;
    requestAnimationFrame(() => {
      if (viewRef.current !== view || shownRef.current !== target.id) return;
      view.scrollDOM.scrollTop = top;
      view.focus();
    });
  };

  live.current.themeExt = editorThemeExtension(colourSetOf(resolveEditorTheme(editorTheme, palette, appearance)));
  live.current.runLabel = runLabel;
  live.current.keymaps ??= keymapsFor(shortcuts);

  // The view lives as long as a script tab of this workspace is on screen.
  useLayoutEffect(() => {
    const host = hostRef.current;
    if (!host) return;
    const view = new EditorView({ parent: host });
    viewRef.current = view;
    const current = store().tabs.find((candidate) => candidate.id === tab.id) ?? tab;
    show(view, current);
    const unregisterHandle = registerEditorHandle(projectId, {
      tabId: () => shownRef.current,
      getValue: () => view.state.doc.toString(),
      getSelectedText: () => {
        const main = view.state.selection.main;
        return view.state.sliceDoc(main.from, main.to);
      },
      caret: () => view.state.selection.main.head,
      requestExecute: ({ executeMode }) => void actions.run(view, executeMode),
      saveScript: () => actions.save(view),
      insertSnippet: (template) => {
        const main = view.state.selection.main;
        snippet(template)(view, null, main.from, main.to);
        view.focus();
      },
      focus: () => view.focus(),
      reveal: (offset) => {
        const at = Math.min(Math.max(0, offset), view.state.doc.length);
        view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
        view.focus();
      },
    });
    registerEditorOwner(view, { projectId, tabId: () => shownRef.current });
    const unregisterText = registerLiveEditorText(projectId, () => ({
      tabId: shownRef.current,
      // Read only by those who need it: the draft writer wants the caret, not a copy of the text.
      get text() {
        return view.state.doc.toString();
      },
      selection: view.state.selection.toJSON(),
      scrollTop: view.scrollDOM.scrollTop,
    }));
    const onScroll = () => {
      if (shownRef.current) noteEditorView(projectId);
    };
    view.scrollDOM.addEventListener('scroll', onScroll, { passive: true });
    const unsubscribeSlots = onEditorExtensionsChange(() => {
      cacheRef.current = new Map([[shownRef.current, view.state]]);
      view.dispatch({ effects: compartments.slots.reconfigure(editorExtensions(context)) });
    });
    const unsubscribeCommands = onEditorCommandsChange(() => {
      live.current.keymaps = keymapsFor(useSettingsStore.getState().shortcuts);
      reconfigureAll(view);
    });
    return () => {
      view.scrollDOM.removeEventListener('scroll', onScroll);
      unsubscribeSlots();
      unsubscribeCommands();
      unregisterText();
      unregisterHandle();
      rememberShown(view);
      viewRef.current = null;
      shownRef.current = '';
      view.destroy();
    };
    // Built once per workspace; later changes arrive through the effects below.
  }, [projectId]);

  // Switching script tabs keeps the view and swaps its state.
  useLayoutEffect(() => {
    const view = viewRef.current;
    if (!view || shownRef.current === tab.id) return;
    rememberShown(view);
    show(view, tab);
  }, [tab.id]);

  // Theme, style or key bindings changed: reconfigure in place and drop other tabs' states.
  const themeKey = `${editorTheme}|${palette}|${appearance}|${runLabel}`;
  const firstConfig = useRef(true);
  useEffect(() => {
    if (firstConfig.current) {
      firstConfig.current = false;
      return;
    }
    const view = viewRef.current;
    if (!view) return;
    live.current.keymaps = keymapsFor(shortcuts);
    reconfigureAll(view);
    cacheRef.current = new Map([[shownRef.current, view.state]]);
  }, [themeKey, shortcuts]);

  // A text changed elsewhere (a saved script reloaded) is adopted while the tab is clean.
  useEffect(() => {
    const view = viewRef.current;
    if (!view || shownRef.current !== tab.id || tab.dirty || composingRef.current) return;
    if (tab.query === storedTextRef.current) return;
    if (tab.query === view.state.doc.toString()) {
      storedTextRef.current = tab.query;
      return;
    }
    const state = EditorState.create({ doc: tab.query, extensions: extensionsFor() });
    view.setState(state);
    cacheRef.current.set(tab.id, state);
    storedTextRef.current = tab.query;
  }, [tab.id, tab.query, tab.dirty]);

  return <div className="console-editor" ref={hostRef} data-testid="sql-editor" aria-label={t('sqlEditor.editorLabel')} />;
}

export default SqlEditor;
