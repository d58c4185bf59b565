// What other parts of the app use of completion.

export { dropCompletionCache } from './metadata/bridgeFetchers.ts';
export { useSnippetStore, completionSnippets, SNIPPETS_KEY } from './snippets/snippetStore.ts';
export { DDL_SNIPPETS, GENERAL_SNIPPETS, snippetTemplate, type Snippet } from './snippets/builtins.ts';
export { editorTemplate } from './snippets/template.ts';
