// What a mounted grid offers to the workspace: the column jump and saving its scroll position.

export interface GridHandle {
  scrollToColumn(name: string): boolean;
  saveScrollPosition(): void;
}

const handles = new Map<string, GridHandle>();
const keyOf = (projectId: string, viewId: string) => `${projectId}\u0000${viewId}`;

export function registerGridHandle(projectId: string, viewId: string, handle: GridHandle): () => void {
  const key = keyOf(projectId, viewId);
  handles.set(key, handle);
  return () => {
    if (handles.get(key) === handle) handles.delete(key);
  };
}

export function getGridHandle(projectId: string, viewId: string): GridHandle | undefined {
  return handles.get(keyOf(projectId, viewId));
}

/** Centres the named column in the view's grid; false when the grid or the column is not there. */
export function scrollGridToColumn(projectId: string, viewId: string, name: string): boolean {
  return getGridHandle(projectId, viewId)?.scrollToColumn(name) ?? false;
}
