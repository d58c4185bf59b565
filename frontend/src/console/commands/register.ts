// Puts the editor commands into every console and the code view into DDL tabs. Light on
// purpose: the formatter, the parser and the DDL view load when first used.

import { provideEditorExtension } from '../editor/extensionSlots.ts';
import { consoleCommands } from './extension.ts';
import '../codeView/register.tsx';

provideEditorExtension('commands', consoleCommands);
