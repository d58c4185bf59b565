// Editor colours and font for code views, from the editor theme and font settings.

import { HighlightStyle, syntaxHighlighting } from '@codemirror/language';
import type { Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { tags } from '@lezer/highlight';
import { EDITOR_COLOUR_SETS, type ConcreteEditorThemeId, type EditorColourSet } from '../../shell/theme/index.ts';

const base = (dark: boolean) => ({ dark, boldLiterals: false, invalid: dark ? '#f44747' : '#cd3131', meta: dark ? '#c586c0' : '#af00db' });

// The published VS Code and One Dark schemes.
const PUBLISHED: Record<'vscode-light' | 'vscode-dark' | 'one-dark', EditorColourSet> = {
  'vscode-light': {
    ...base(false),
    background: '#ffffff',
    foreground: '#000000',
    selection: '#add6ff',
    selectionMatch: '#e5ebf1',
    cursor: '#000000',
    gutterBackground: '#ffffff',
    gutterForeground: '#237893',
    gutterActiveForeground: '#0b216f',
    activeLine: '#f3f3f3',
    matchingBracket: '#d7f3e8',
    gutterBorder: '#ffffff',
    keyword: '#0000ff',
    string: '#a31515',
    number: '#098658',
    comment: '#008000',
    type: '#267f99',
    variable: '#001080',
    function: '#795e26',
    operator: '#000000',
    punctuation: '#000000',
    property: '#001080',
    builtin: '#0000ff',
    tag: '#800000',
    attribute: '#e50000',
    className: '#267f99',
  },
  'vscode-dark': {
    ...base(true),
    background: '#1e1e1e',
    foreground: '#d4d4d4',
    selection: '#264f78',
    selectionMatch: '#343a40',
    cursor: '#aeafad',
    gutterBackground: '#1e1e1e',
    gutterForeground: '#858585',
    gutterActiveForeground: '#c6c6c6',
    activeLine: '#282828',
    matchingBracket: '#3a514b',
    gutterBorder: '#1e1e1e',
    keyword: '#569cd6',
    string: '#ce9178',
    number: '#b5cea8',
    comment: '#6a9955',
    type: '#4ec9b0',
    variable: '#9cdcfe',
    function: '#dcdcaa',
    operator: '#d4d4d4',
    punctuation: '#d4d4d4',
    property: '#9cdcfe',
    builtin: '#569cd6',
    tag: '#569cd6',
    attribute: '#9cdcfe',
    className: '#4ec9b0',
  },
  'one-dark': {
    ...base(true),
    background: '#282c34',
    foreground: '#abb2bf',
    selection: '#3e4451',
    selectionMatch: '#3a3f4b',
    cursor: '#528bff',
    gutterBackground: '#282c34',
    gutterForeground: '#7d8799',
    gutterActiveForeground: '#abb2bf',
    activeLine: '#2c313a',
    matchingBracket: '#515a6b',
    gutterBorder: '#282c34',
    keyword: '#c678dd',
    string: '#98c379',
    number: '#d19a66',
    comment: '#7f848e',
    type: '#e5c07b',
    variable: '#e06c75',
    function: '#61afef',
    operator: '#56b6c2',
    punctuation: '#abb2bf',
    property: '#e06c75',
    builtin: '#e5c07b',
    tag: '#e06c75',
    attribute: '#d19a66',
    className: '#e5c07b',
  },
};

export function colourSet(id: ConcreteEditorThemeId): EditorColourSet {
  return id in PUBLISHED ? PUBLISHED[id as keyof typeof PUBLISHED] : EDITOR_COLOUR_SETS[id as keyof typeof EDITOR_COLOUR_SETS];
}

// The font follows the editor font settings (scaled with the UI) through the variables the
// theme sync keeps on the document.
const FONT_FAMILY = "var(--editor-font-family, 'JetBrains Mono', monospace)";
const FONT_SIZE = 'var(--editor-font-size, 13px)';

export function codeTheme(id: ConcreteEditorThemeId): Extension {
  const c = colourSet(id);
  const bold = c.boldLiterals ? 'bold' : 'normal';
  const view = EditorView.theme(
    {
      '&': { backgroundColor: c.background, color: c.foreground, fontSize: FONT_SIZE, height: '100%' },
      '.cm-scroller': { fontFamily: FONT_FAMILY, lineHeight: '1.6' },
      '.cm-content': { caretColor: c.cursor },
      '.cm-cursor, .cm-dropCursor': { borderLeftColor: c.cursor, borderLeftWidth: '2px' },
      '&.cm-focused .cm-selectionBackground, .cm-selectionBackground, .cm-content ::selection': { backgroundColor: c.selection },
      '.cm-selectionMatch': { backgroundColor: c.selectionMatch },
      '.cm-activeLine': { backgroundColor: c.activeLine },
      '.cm-activeLineGutter': { backgroundColor: c.activeLine, color: c.gutterActiveForeground },
      '&.cm-focused .cm-matchingBracket': { backgroundColor: c.matchingBracket },
      '.cm-gutters': { backgroundColor: c.gutterBackground, color: c.gutterForeground, borderRight: `1px solid ${c.gutterBorder}` },
      '.cm-foldPlaceholder': { backgroundColor: 'transparent', border: 'none', color: c.comment },
    },
    { dark: c.dark },
  );
  const highlight = HighlightStyle.define([
    { tag: [tags.keyword, tags.operatorKeyword, tags.modifier], color: c.keyword, fontWeight: bold },
    { tag: [tags.string, tags.special(tags.string)], color: c.string, fontWeight: bold },
    { tag: [tags.number, tags.bool, tags.null], color: c.number, fontWeight: bold },
    { tag: [tags.comment, tags.lineComment, tags.blockComment], color: c.comment, fontStyle: 'italic' },
    { tag: [tags.typeName, tags.standard(tags.name)], color: c.type },
    { tag: [tags.function(tags.variableName), tags.function(tags.propertyName)], color: c.function },
    { tag: [tags.special(tags.name), tags.variableName], color: c.variable },
    { tag: tags.propertyName, color: c.property },
    { tag: [tags.operator], color: c.operator },
    { tag: [tags.punctuation, tags.bracket, tags.separator], color: c.punctuation },
    { tag: [tags.standard(tags.variableName), tags.self], color: c.builtin },
    { tag: tags.meta, color: c.meta },
    { tag: tags.invalid, color: c.invalid },
    { tag: tags.tagName, color: c.tag },
    { tag: tags.attributeName, color: c.attribute },
    { tag: tags.className, color: c.className },
  ]);
  return [view, syntaxHighlighting(highlight)];
}
