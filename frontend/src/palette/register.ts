// Registers the search palette and the column jump with the workspace and the keyboard.
// The palette views themselves load on first use.

import { provideCommand } from '../shell/workspace/workspaceSlots.ts';
import { installPaletteKeys, showColumnJump, showSearchPalette } from './paletteTriggers.ts';

provideCommand('search', (projectId) => showSearchPalette(projectId));
provideCommand('jumpToColumn', (projectId, tab) => showColumnJump(projectId, tab));
installPaletteKeys();
