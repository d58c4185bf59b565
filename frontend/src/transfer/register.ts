// Toolbar commands for database export and import; the flows load on first use.

import { provideCommand } from '../shell/workspace/workspaceSlots.ts';

provideCommand('exportDatabase', (projectId) => {
  void import('./databaseExport.ts').then(({ exportDatabase }) => exportDatabase(projectId));
});

provideCommand('importDatabase', (projectId) => {
  void import('./databaseImport.ts').then(({ importDatabase }) => importDatabase(projectId));
});
