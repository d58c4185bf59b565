// Read-only code view for the dialogs: line numbers, folding, word wrap, optional JSON colouring.

import { foldGutter, foldKeymap, HighlightStyle, StreamLanguage, syntaxHighlighting, type StringStream } from '@codemirror/language';
import { EditorState } from '@codemirror/state';
import { EditorView, keymap, lineNumbers } from '@codemirror/view';
import { tags } from '@lezer/highlight';
import { useEffect, useRef } from 'react';

const jsonLanguage = StreamLanguage.define<{ afterKey: boolean }>({
  startState: () => ({ afterKey: false }),
  token(stream: StringStream) {
    if (stream.eatSpace()) return null;
    if (stream.match(/^"(?:[^"\\]|\\.)*"?/)) {
      // A string followed by a colon is a key.
      return /^\s*:/.test(stream.string.slice(stream.pos)) ? 'propertyName' : 'string';
    }
    if (stream.match(/^-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?/)) return 'number';
    if (stream.match(/^(?:true|false)\b/)) return 'bool';
    if (stream.match(/^null\b/)) return 'null';
    stream.next();
    return null;
  },
  languageData: { closeBrackets: { brackets: ['[', '{', '"'] } },
});

const highlight = HighlightStyle.define([
  { tag: tags.propertyName, color: 'var(--code-key, #1f6feb)' },
  { tag: tags.string, color: 'var(--code-string, #2a7d2e)' },
  { tag: tags.number, color: 'var(--code-number, #b35c00)' },
  { tag: [tags.bool, tags.null], color: 'var(--code-keyword, #8250df)' },
]);

const theme = EditorView.theme({
  '&': { height: '100%', fontSize: 'var(--editor-font-size, 13px)', backgroundColor: 'var(--bg-surface)', color: 'var(--text-main)' },
  '.cm-scroller': { fontFamily: 'var(--editor-font-family)' },
  '.cm-gutters': { backgroundColor: 'var(--bg-secondary)', color: 'var(--text-muted)', borderRight: '1px solid var(--border-color)' },
  '&.cm-focused': { outline: 'none' },
});

interface CodeViewProps {
  text: string;
  json?: boolean;
  autoFocus?: boolean;
  testId?: string;
}

export function CodeView({ text, json = false, autoFocus = false, testId }: CodeViewProps) {
  const host = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!host.current) return;
    const view = new EditorView({
      parent: host.current,
      state: EditorState.create({
        doc: text,
        extensions: [
          EditorState.readOnly.of(true),
          EditorView.editable.of(false),
          EditorView.contentAttributes.of({ tabindex: '0' }),
          lineNumbers(),
          foldGutter(),
          keymap.of(foldKeymap),
          EditorView.lineWrapping,
          theme,
          ...(json ? [jsonLanguage, syntaxHighlighting(highlight)] : []),
        ],
      }),
    });
    if (autoFocus) view.contentDOM.focus();
    return () => view.destroy();
  }, [text, json, autoFocus]);
  return <div className="results-code-view" ref={host} data-testid={testId} data-native-clipboard="" />;
}
