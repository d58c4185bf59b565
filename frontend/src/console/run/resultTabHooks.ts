// Views that keep state per result tab (grid selections) forget it through these.

type ResultTabHook = (projectId: string, resultTabId: string) => void;

const forgottenHooks = new Set<ResultTabHook>();
const rerunHooks = new Set<ResultTabHook>();

/** A result tab was closed: its selection and view state go. */
export function onResultTabForgotten(hook: ResultTabHook): () => void {
  forgottenHooks.add(hook);
  return () => forgottenHooks.delete(hook);
}

/** A result tab is re-run in place: its grid selection is cleared. */
export function onResultTabRerun(hook: ResultTabHook): () => void {
  rerunHooks.add(hook);
  return () => rerunHooks.delete(hook);
}

export function notifyResultTabsForgotten(projectId: string, ids: readonly string[]): void {
  for (const id of ids) for (const hook of forgottenHooks) hook(projectId, id);
}

export function notifyResultTabRerun(projectId: string, id: string): void {
  for (const hook of rerunHooks) hook(projectId, id);
}
