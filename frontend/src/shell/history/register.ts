// The toolbar's History button opens the project's history panel.

import { provideCommand } from '../workspace/workspaceSlots.ts';
import { workspaceTabsStores } from '../workspace/workspaceTabsStore.ts';

provideCommand('history', (projectId) => workspaceTabsStores.get(projectId).getState().setHistoryModalOpen(true));
