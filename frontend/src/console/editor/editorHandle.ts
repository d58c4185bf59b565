// The editor on screen in each workspace, for the toolbar's Run and for runs without a text.

export type ExecuteMode = 'current' | 'all';

export interface EditorHandle {
  /** The script tab the editor shows. */
  tabId(): string;
  getValue(): string;
  /** The selected text, empty when the selection is empty. */
  getSelectedText(): string;
  /** The main selection's head. */
  caret(): number;
  requestExecute(options: { executeMode: ExecuteMode }): void;
  saveScript(): Promise<void>;
  /** Expands a snippet template ("${1:name}" fields) over the main selection and focuses the editor. */
  insertSnippet(template: string): void;
  focus(): void;
  /** Puts the caret at `offset`, scrolls it into view and focuses the editor. */
  reveal(offset: number): void;
}

const handles = new Map<string, EditorHandle>();
const owners = new WeakMap<object, { projectId: string; tabId(): string }>();

/** Which workspace and tab an editor view serves, for commands that act on the console. */
export function registerEditorOwner(view: object, owner: { projectId: string; tabId(): string }): void {
  owners.set(view, owner);
}

export function editorOwner(view: object): { projectId: string; tabId: string } | undefined {
  const owner = owners.get(view);
  return owner ? { projectId: owner.projectId, tabId: owner.tabId() } : undefined;
}

export function registerEditorHandle(projectId: string, handle: EditorHandle): () => void {
  handles.set(projectId, handle);
  return () => {
    if (handles.get(projectId) === handle) handles.delete(projectId);
  };
}

export function editorHandleFor(projectId: string): EditorHandle | undefined {
  return handles.get(projectId);
}
