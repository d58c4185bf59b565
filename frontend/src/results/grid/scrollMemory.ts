// Scroll positions of views that are not on screen, so coming back shows the same place.

export interface SavedScrollPosition {
  left: number;
  top: number;
  /** First column not fully scrolled out at the left, and how far it is scrolled past the edge. */
  column?: string;
  columnOffset?: number;
}

const positions = new Map<string, SavedScrollPosition>();

const keyOf = (projectId: string, viewId: string) => `${projectId}\u0000${viewId}`;

export function getSavedScrollPosition(projectId: string, viewId: string): SavedScrollPosition | undefined {
  return positions.get(keyOf(projectId, viewId));
}

export function setSavedScrollPosition(projectId: string, viewId: string, position: SavedScrollPosition): void {
  positions.set(keyOf(projectId, viewId), position);
}

export function forgetScrollPositions(projectId: string, viewIds: readonly string[]): void {
  for (const id of viewIds) positions.delete(keyOf(projectId, id));
}
