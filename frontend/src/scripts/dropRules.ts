// Where a dragged row lands, from the kinds involved and the pointer's height in the target row.

export type ItemKind = 'script' | 'folder';
export type DropPosition = 'before' | 'after' | 'inside';

export interface DragItem {
  id: string;
  kind: ItemKind;
}

/** `fraction` is the pointer's offset from the row's top divided by the row's height (0…1). */
export function dropPosition(dragged: DragItem, target: DragItem, fraction: number): DropPosition | null {
  if (dragged.kind === target.kind && dragged.id === target.id) return null;
  if (dragged.kind === 'script') {
    if (target.kind === 'folder') return 'inside';
    return fraction < 0.5 ? 'before' : 'after';
  }
  if (target.kind === 'script') return null;
  if (fraction < 1 / 3) return 'before';
  if (fraction > 2 / 3) return 'after';
  return 'inside';
}

/** The pointer travel that turns a press into a drag. */
export const DRAG_THRESHOLD_PX = 3;

export function passedThreshold(dx: number, dy: number): boolean {
  return Math.hypot(dx, dy) >= DRAG_THRESHOLD_PX;
}
