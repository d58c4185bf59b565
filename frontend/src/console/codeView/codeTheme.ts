// Editor colours and font for code views: the console's theme builder for the colours; the
// font follows the editor font settings (scaled with the UI) through the variables the theme
// sync keeps on the document.

import type { Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import type { ConcreteEditorThemeId } from '../../shell/theme/index.ts';
import { colourSetOf, editorThemeExtension } from '../editor/editorTheme.ts';

const font = EditorView.theme({
  '&': { fontSize: 'var(--editor-font-size, 13px)', height: '100%' },
  '.cm-scroller': { fontFamily: "var(--editor-font-family, 'JetBrains Mono', monospace)", lineHeight: '1.6' },
  '.cm-foldPlaceholder': { backgroundColor: 'transparent', border: 'none' },
});

export function codeTheme(id: ConcreteEditorThemeId): Extension {
  return [font, editorThemeExtension(colourSetOf(id))];
}
