// The toolbar's "Copy for AI" command. The dialog's code loads, and its root mounts, on first use.

import { createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { onProjectClosed } from '../shell/workspace/rootStore.ts';
import { provideCommand } from '../shell/workspace/workspaceSlots.ts';
import { closeDraft, openDraft } from './draftStore.ts';
import { loadTables } from './tableSource.ts';

let mounted: Promise<void> | null = null;

function mountHost(): Promise<void> {
  mounted ??= import('./CopyForAiHost.tsx').then(
    ({ default: CopyForAiHost }) => {
      const container = document.createElement('div');
      container.className = 'ai-root';
      document.body.appendChild(container);
      createRoot(container).render(createElement(CopyForAiHost));
    },
    (error: unknown) => {
      mounted = null;
      throw error;
    },
  );
  return mounted;
}

provideCommand('copyForAi', (projectId, tab) => {
  const initial = tab && (tab.type === 'table' || tab.type === 'ddl') && tab.tableName ? [tab.tableName] : [];
  void Promise.all([loadTables(projectId), mountHost()]).then(
    ([tables]) => openDraft(projectId, initial, tables),
    (error: unknown) => console.error('Failed to open Copy for AI', error),
  );
});

onProjectClosed((projectId) => closeDraft(projectId));
