// Completion joins every console editor. Nothing of it loads until the first editor asks: the
// placeholder below starts the import, and the real extension replaces it when it arrives.

import { onProjectClosed } from '../../shell/workspace/rootStore.ts';
import { provideEditorExtension } from '../editor/extensionSlots.ts';
import { dropCompletionCache } from './metadata/bridgeFetchers.ts';

let loading = false;

provideEditorExtension('completion', () => {
  if (!loading) {
    loading = true;
    void import('./editor/completionExtension.ts').then(
      ({ completionExtension }) => provideEditorExtension('completion', completionExtension),
      (error: unknown) => {
        loading = false;
        console.error('Failed to load SQL completion', error);
      },
    );
  }
  return [];
});

onProjectClosed((projectId) => dropCompletionCache(projectId));
