// Everything the console editor gets from this folder, as one extension. Its shortcut keys
// are bound by the console's own key map through the editor command slots (see register.ts).

import type { Extension } from '@codemirror/state';
import type { EditorExtensionContext } from '../editor/extensionSlots.ts';
import { editorHandleFor } from '../editor/editorHandle.ts';
import { editorContextMenu, editorSaveAction } from './contextMenu.ts';
import { closeSearchKey } from './keys.ts';
import { searchPanel } from './searchPanel.ts';
import { syntaxLinter } from './syntaxLinter.ts';
import { visualAids } from './visualAids.ts';

export function consoleCommands(context: EditorExtensionContext): Extension {
  return [
    searchPanel({ replace: true }),
    closeSearchKey,
    syntaxLinter(),
    visualAids(),
    editorContextMenu,
    // The console's own save flow: it takes the live text first.
    editorSaveAction.of(() => {
      editorHandleFor(context.projectId)
        ?.saveScript()
        .catch((error: unknown) => console.error('Failed to save script', error));
    }),
  ];
}
export { SHORTCUT_COMMANDS } from './keys.ts';
