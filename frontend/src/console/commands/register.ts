// Puts the editor commands into every console and the code view into DDL tabs. Nothing heavy
// is imported here: the editor commands arrive in their own chunk (open editors pick them up
// when they do), and the formatter, the parser and the DDL view load when first used.

import type { ShortcutActionId } from '../../shell/shortcuts/index.ts';
import { provideEditorCommand } from '../editor/commandSlots.ts';
import { provideEditorExtension } from '../editor/extensionSlots.ts';
import '../codeView/register.tsx';
import { afterMainViewPainted } from '../../shell/afterStart.ts';

// The chunk brings the editor core along, which the welcome screen does not need: it loads
// after the first view is on screen (an editor opened sooner picks the commands up then).
afterMainViewPainted(() => {
  void import('./extension.ts')
    .then(({ consoleCommands, SHORTCUT_COMMANDS }) => {
      provideEditorExtension('commands', consoleCommands);
      for (const [actionId, command] of Object.entries(SHORTCUT_COMMANDS)) provideEditorCommand(actionId as ShortcutActionId, command);
    })
    .catch((error: unknown) => console.error('Failed to load editor commands', error));
});
