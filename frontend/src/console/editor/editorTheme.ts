// One builder turns a colour set into an editor theme: the look of the editor and its syntax
// colours, ranked above the editor's own defaults.

import { HighlightStyle, syntaxHighlighting } from '@codemirror/language';
import { Prec, type Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { tags as t } from '@lezer/highlight';
import { EDITOR_COLOUR_SETS, type ConcreteEditorThemeId, type EditorColourSet } from '../../shell/theme/editorThemes.ts';
import { PUBLISHED_COLOUR_SETS } from './publishedThemes.ts';

export function colourSetOf(id: ConcreteEditorThemeId): EditorColourSet {
  return id in EDITOR_COLOUR_SETS ? EDITOR_COLOUR_SETS[id as keyof typeof EDITOR_COLOUR_SETS] : PUBLISHED_COLOUR_SETS[id as keyof typeof PUBLISHED_COLOUR_SETS];
}

function highlightStyle(c: EditorColourSet): HighlightStyle {
  const bold = c.boldLiterals ? 'bold' : undefined;
  return HighlightStyle.define([
    { tag: [t.keyword, t.controlKeyword, t.definitionKeyword, t.moduleKeyword, t.operatorKeyword, t.modifier, t.bool, t.null], color: c.keyword, fontWeight: bold },
    { tag: [t.string, t.special(t.string), t.regexp, t.escape, t.inserted, t.attributeValue, t.literal], color: c.string, fontWeight: bold },
    { tag: [t.number, t.integer, t.float], color: c.number, fontWeight: bold },
    { tag: [t.comment, t.lineComment, t.blockComment, t.docComment, t.quote], color: c.comment, fontStyle: 'italic' },
    { tag: [t.typeName, t.typeOperator, t.unit], color: c.type },
    { tag: [t.name, t.variableName, t.definition(t.variableName)], color: c.variable },
    { tag: [t.function(t.variableName), t.function(t.propertyName), t.macroName], color: c.function },
    { tag: [t.standard(t.variableName), t.special(t.variableName)], color: c.builtin },
    { tag: [t.propertyName, t.labelName, t.annotation], color: c.property },
    { tag: [t.operator, t.arithmeticOperator, t.logicOperator, t.bitwiseOperator, t.compareOperator, t.updateOperator, t.definitionOperator, t.derefOperator], color: c.operator },
    { tag: [t.punctuation, t.separator, t.paren, t.brace, t.squareBracket, t.angleBracket], color: c.punctuation },
    { tag: t.tagName, color: c.tag },
    { tag: t.attributeName, color: c.attribute },
    { tag: [t.className, t.namespace], color: c.className },
    { tag: [t.meta, t.processingInstruction], color: c.meta },
    { tag: [t.invalid, t.deleted], color: c.invalid },
    { tag: t.heading, color: c.keyword, fontWeight: 'bold' },
    { tag: t.strong, color: c.foreground, fontWeight: 'bold' },
    { tag: t.emphasis, color: c.foreground, fontStyle: 'italic' },
    { tag: [t.link, t.url], color: c.type, textDecoration: 'underline' },
    { tag: t.changed, color: c.property },
    { tag: t.self, color: c.keyword },
    { tag: [t.list, t.monospace], color: c.foreground },
    { tag: t.strikethrough, color: c.invalid, textDecoration: 'line-through' },
    { tag: t.contentSeparator, color: c.operator },
  ]);
}

export function editorThemeExtension(c: EditorColourSet): Extension {
  const look = EditorView.theme(
    {
      '&': { color: c.foreground, backgroundColor: c.background, '--editor-selection-background': c.selection },
      '.cm-scroller': { backgroundColor: c.background },
      '.cm-content': { caretColor: c.cursor },
      '.cm-cursor, .cm-dropCursor': { borderLeftColor: c.cursor },
      '&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground, .cm-content ::selection': {
        backgroundColor: c.selection,
      },
      '.cm-selectionMatch': { backgroundColor: c.selectionMatch },
      '.cm-activeLine': { backgroundColor: c.activeLine },
      '.cm-activeLineGutter': { backgroundColor: c.activeLine, color: c.gutterActiveForeground },
      '.cm-gutters': { backgroundColor: c.gutterBackground, color: c.gutterForeground, borderRight: `1px solid ${c.gutterBorder}` },
      '&.cm-focused .cm-matchingBracket': { backgroundColor: c.matchingBracket, outline: 'none' },
      '.cm-matchingBracket': { backgroundColor: c.matchingBracket, outline: 'none' },
    },
    { dark: c.dark },
  );
  return Prec.highest([look, syntaxHighlighting(highlightStyle(c))]);
}
