// Everything the console editor gets from this folder, as one extension.

import type { Extension } from '@codemirror/state';
import type { EditorExtensionContext } from '../editor/extensionSlots.ts';
import { saveScriptTab } from '../../shell/workspace/scriptHooks.ts';
import { editorContextMenu, editorSaveAction } from './contextMenu.ts';
import { commandKeys } from './keys.ts';
import { searchPanel } from './searchPanel.ts';
import { syntaxLinter } from './syntaxLinter.ts';
import { visualAids } from './visualAids.ts';

export function consoleCommands(context: EditorExtensionContext): Extension {
  return [
    searchPanel({ replace: true }),
    commandKeys({ editing: true, replace: true }),
    syntaxLinter(),
    visualAids(),
    editorContextMenu,
    // The console's own save flow replaces this when it provides one.
    editorSaveAction.of(() => {
      saveScriptTab(context.projectId, context.activeTabId()).catch((error: unknown) => console.error('Failed to save script', error));
    }),
  ];
}
