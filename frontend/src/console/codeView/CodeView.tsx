// A code view: CodeMirror with the editor theme and font of the settings, the shared search
// panel and visual aids. Read-only by default (DDL, cell details); editable when asked.

import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { MySQL, sql } from '@codemirror/lang-sql';
import { bracketMatching, codeFolding, foldGutter as foldGutterExtension, foldKeymap } from '@codemirror/language';
import { Compartment, EditorState, type Extension } from '@codemirror/state';
import {
  drawSelection,
  EditorView,
  highlightActiveLine,
  highlightActiveLineGutter,
  highlightSpecialChars,
  keymap,
  lineNumbers,
} from '@codemirror/view';
import { useEffect, useMemo, useRef } from 'react';
import { useSettingsStore } from '../../shell/settings/settingsStore.ts';
import { resolveEditorTheme } from '../../shell/theme/index.ts';
import { useResolvedAppearance } from '../../shell/theme/useResolvedAppearance.ts';
import { commandKeys } from '../commands/keys.ts';
import { searchPanel } from '../commands/searchPanel.ts';
import { visualAids } from '../commands/visualAids.ts';
import { codeTheme } from './codeTheme.ts';
import { jsonLanguage } from './jsonLanguage.ts';
import './codeView.css';

export type CodeLanguage = 'sql' | 'json' | 'text';

export interface CodeViewProps {
  /** The text shown. A new value replaces the document; the user's edits are reported through `onChange`. */
  text: string;
  /** Highlighting: MySQL, JSON or none. Default "text". */
  language?: CodeLanguage;
  /** Default true. */
  readOnly?: boolean;
  /** Default true. */
  showLineNumbers?: boolean;
  /** Fold gutter and folding. Default false. */
  foldGutter?: boolean;
  /** Default false. */
  wordWrap?: boolean;
  /** Focus the text once it is shown. */
  autoFocus?: boolean;
  /** CSS height of the view; by default it fills its box. */
  height?: string;
  /** The search panel and its keys. Default true. */
  enableSearch?: boolean;
  /** The replace row of the search panel. Default true; never in a read-only view. */
  enableReplace?: boolean;
  /** More editor extensions (key maps, completion …), read once when the view is made. */
  extensions?: Extension[];
  /** Called with the whole text after each edit of an editable view. */
  onChange?: (text: string) => void;
  /** A right click in the text; the web view's own menu is suppressed. */
  onContextMenu?: (event: MouseEvent, view: EditorView) => void;
  /** Called with the editor once it exists (and with null when it goes), e.g. to read the selection. */
  onView?: (view: EditorView | null) => void;
  className?: string;
  testId?: string;
}

function languageExtension(language: CodeLanguage): Extension {
  if (language === 'sql') return sql({ dialect: MySQL });
  if (language === 'json') return jsonLanguage;
  return [];
}

interface Shape {
  language: CodeLanguage;
  readOnly: boolean;
  showLineNumbers: boolean;
  foldGutter: boolean;
  wordWrap: boolean;
  enableSearch: boolean;
  enableReplace: boolean;
}

function shapeExtensions(shape: Shape): Extension[] {
  const editable = !shape.readOnly;
  const replace = editable && shape.enableReplace;
  return [
    languageExtension(shape.language),
    EditorState.readOnly.of(shape.readOnly),
    shape.showLineNumbers ? lineNumbers() : [],
    shape.showLineNumbers && editable ? highlightActiveLineGutter() : [],
    shape.foldGutter ? [codeFolding(), foldGutterExtension()] : [],
    shape.wordWrap ? EditorView.lineWrapping : [],
    editable ? [highlightActiveLine(), history(), keymap.of(historyKeymap)] : [],
    shape.enableSearch ? [searchPanel({ replace }), commandKeys({ editing: false, replace })] : [],
  ];
}

export function CodeView({
  text,
  language = 'text',
  readOnly = true,
  showLineNumbers = true,
  foldGutter = false,
  wordWrap = false,
  autoFocus = false,
  height = '100%',
  enableSearch = true,
  enableReplace = true,
  extensions,
  onChange,
  onContextMenu,
  onView,
  className,
  testId = 'code-view',
}: CodeViewProps) {
  const host = useRef<HTMLDivElement>(null);
  const viewRef = useRef<EditorView | null>(null);
  const shapeSlot = useRef(new Compartment());
  const themeSlot = useRef(new Compartment());
  const callbacks = useRef({ onChange, onContextMenu });
  callbacks.current = { onChange, onContextMenu };

  const editorTheme = useSettingsStore((state) => state.editorTheme);
  const palette = useSettingsStore((state) => state.themePalette);
  const appearance = useResolvedAppearance();
  const themeId = resolveEditorTheme(editorTheme, palette, appearance);
  const theme = useMemo(() => codeTheme(themeId), [themeId]);
  const shape = useMemo<Shape>(
    () => ({ language, readOnly, showLineNumbers, foldGutter, wordWrap, enableSearch, enableReplace }),
    [language, readOnly, showLineNumbers, foldGutter, wordWrap, enableSearch, enableReplace],
  );

  // The view is made once; later changes reconfigure it.
  useEffect(() => {
    if (!host.current) return;
    const view = new EditorView({
      parent: host.current,
      state: EditorState.create({
        doc: text,
        extensions: [
          shapeSlot.current.of(shapeExtensions(shape)),
          themeSlot.current.of(theme),
          highlightSpecialChars(),
          drawSelection(),
          bracketMatching(),
          EditorState.allowMultipleSelections.of(true),
          EditorView.contentAttributes.of({ spellcheck: 'false', autocorrect: 'off', autocapitalize: 'off' }),
          visualAids(),
          keymap.of([...defaultKeymap, ...foldKeymap]),
          EditorView.updateListener.of((update) => {
            if (update.docChanged) callbacks.current.onChange?.(update.state.doc.toString());
          }),
          EditorView.domEventHandlers({
            contextmenu(event, target) {
              if (!callbacks.current.onContextMenu) return false;
              event.preventDefault();
              callbacks.current.onContextMenu(event, target);
              return true;
            },
          }),
          extensions ?? [],
        ],
      }),
    });
    viewRef.current = view;
    onView?.(view);
    if (autoFocus) view.focus();
    return () => {
      onView?.(null);
      viewRef.current = null;
      view.destroy();
    };
    // Made once per mount; the effects below follow the props.
  }, []);

  useEffect(() => {
    viewRef.current?.dispatch({ effects: shapeSlot.current.reconfigure(shapeExtensions(shape)) });
  }, [shape]);

  useEffect(() => {
    viewRef.current?.dispatch({ effects: themeSlot.current.reconfigure(theme) });
  }, [theme]);

  useEffect(() => {
    const view = viewRef.current;
    if (!view || view.state.doc.toString() === text) return;
    const head = Math.min(view.state.selection.main.head, text.length);
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text }, selection: { anchor: head } });
  }, [text]);

  return <div ref={host} className={`code-view${className ? ` ${className}` : ''}`} style={{ height }} data-testid={testId} data-native-clipboard="" />;
}
