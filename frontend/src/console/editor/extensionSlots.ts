// Where other parts of the console add to every editor: completion, editor commands, checks.
// A provider is keyed by name so a module loaded twice replaces itself instead of stacking.

import type { Extension } from '@codemirror/state';

export interface EditorExtensionContext {
  projectId: string;
  /** The database of the workspace; a provider reads it when it needs it. */
  dbName: string;
  /** The tab the editor shows right now (one editor serves every console tab of a workspace). */
  activeTabId(): string;
}

export type EditorExtensionFactory = (context: EditorExtensionContext) => Extension;

const factories = new Map<string, EditorExtensionFactory>();
const listeners = new Set<() => void>();

export function provideEditorExtension(name: string, factory: EditorExtensionFactory): void {
  factories.set(name, factory);
  for (const listener of listeners) listener();
}

/** The extensions of every provider, in the order they were first provided. */
export function editorExtensions(context: EditorExtensionContext): Extension[] {
  return [...factories.values()].map((factory) => factory(context));
}

/** Calls back when a provider arrives or changes, so open editors can reconfigure. */
export function onEditorExtensionsChange(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
