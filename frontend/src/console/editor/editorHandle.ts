// The editor on screen in each workspace, for the toolbar's Run and for runs without a text.

export type ExecuteMode = 'current' | 'all';

export interface EditorHandle {
  /** The script tab the editor shows. */
  tabId(): string;
  getValue(): string;
  /** The selected text, empty when the selection is empty. */
  getSelectedText(): string;
  requestExecute(options: { executeMode: ExecuteMode }): void;
  saveScript(): Promise<void>;
  /** Expands a snippet template ("${1:name}" fields) over the main selection and focuses the editor. */
  insertSnippet(template: string): void;
  focus(): void;
}

const handles = new Map<string, EditorHandle>();

export function registerEditorHandle(projectId: string, handle: EditorHandle): () => void {
  handles.set(projectId, handle);
  return () => {
    if (handles.get(projectId) === handle) handles.delete(projectId);
  };
}

export function editorHandleFor(projectId: string): EditorHandle | undefined {
  return handles.get(projectId);
}
