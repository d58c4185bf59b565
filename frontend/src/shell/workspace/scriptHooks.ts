// Seams where the editor and the script library plug into closing: the live text of
// the editor on screen, and saving a script tab.

/** The editor on screen: its tab, text, and the caret and scroll the tab record does not follow. */
export interface LiveEditorState {
  tabId: string;
  text: string;
  selection?: unknown;
  scrollTop?: number;
}
type LiveTextSource = () => LiveEditorState | null;
type ScriptSaver = (projectId: string, tabId: string) => Promise<void>;

const liveTextSources = new Map<string, LiveTextSource>();
let saver: ScriptSaver | null = null;

/** The active script editor of a project reports its current text; returns an unregister. */
export function registerLiveEditorText(projectId: string, source: LiveTextSource): () => void {
  liveTextSources.set(projectId, source);
  return () => {
    if (liveTextSources.get(projectId) === source) liveTextSources.delete(projectId);
  };
}

export function liveEditorText(projectId: string): LiveEditorState | null {
  return liveTextSources.get(projectId)?.() ?? null;
}

export function setScriptSaver(next: ScriptSaver | null): void {
  saver = next;
}

export async function saveScriptTab(projectId: string, tabId: string): Promise<void> {
  if (!saver) throw new Error('saving scripts is not available');
  await saver(projectId, tabId);
}

export function canSaveScripts(): boolean {
  return saver !== null;
}
