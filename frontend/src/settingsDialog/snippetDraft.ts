// The snippet list's search and the editor's rules for a snippet it may save.

import type { Snippet } from '../console/completion/snippets/builtins.ts';

export function newCustomSnippet(now: number = Date.now()): Snippet {
  return { id: `snippet-${now}`, prefix: '', description: '', body: '', isBuiltin: false };
}

/** Prefix and body must hold more than blanks; built-ins are never saved from the dialog. */
export function canSaveSnippet(snippet: Snippet): boolean {
  return !snippet.isBuiltin && snippet.prefix.trim() !== '' && snippet.body.trim() !== '';
}

/** Snippets whose prefix or description contains the trimmed search text, ignoring case. */
export function filterSnippets(list: readonly Snippet[], search: string): Snippet[] {
  const wanted = search.trim().toLowerCase();
  if (!wanted) return [...list];
  return list.filter((snippet) => snippet.prefix.toLowerCase().includes(wanted) || snippet.description.toLowerCase().includes(wanted));
}
