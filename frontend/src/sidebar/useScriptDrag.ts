// Pointer-driven drag and drop of script and folder rows.

import { useEffect, useRef } from 'react';
import { dropPosition, passedThreshold, type ItemKind } from '../scripts/dropRules.ts';
import { performDrop } from './scriptActions.ts';
import { sidebarStates, type DragState } from './sidebarState.ts';

interface Pending {
  id: string;
  kind: ItemKind;
  name: string;
  x: number;
  y: number;
}

function targetAt(x: number, y: number, drag: Pending): DragState['target'] {
  const element = document.elementFromPoint(x, y);
  if (!element) return null;
  if (element.closest('[data-drop-root]')) return drag.kind === 'script' ? { id: '', kind: 'root', position: 'inside' } : null;
  const row = element.closest<HTMLElement>('[data-drag-id]');
  if (!row) return null;
  const kind = row.dataset.dragKind === 'folder' ? 'folder' : 'script';
  const id = row.dataset.dragId ?? '';
  const rect = row.getBoundingClientRect();
  const position = dropPosition(drag, { id, kind }, rect.height > 0 ? (y - rect.top) / rect.height : 0);
  return position ? { id, kind, position } : null;
}

/** Returns the press handler for rows and whether the click after a drop is to be ignored. */
export function useScriptDrag(projectId: string) {
  const pending = useRef<Pending | null>(null);
  const suppressClick = useRef(false);

  useEffect(() => {
    const view = () => sidebarStates.get(projectId).getState();
    const finish = () => {
      pending.current = null;
      document.body.classList.remove('sb-dragging');
      if (view().drag) view().setDrag(null);
    };
    const onMove = (event: PointerEvent) => {
      const press = pending.current;
      if (!press) return;
      const drag = view().drag;
      if (!drag) {
        if (!passedThreshold(event.clientX - press.x, event.clientY - press.y)) return;
        document.body.classList.add('sb-dragging');
        window.getSelection()?.removeAllRanges();
      }
      view().setDrag({ ...press, x: event.clientX, y: event.clientY, target: targetAt(event.clientX, event.clientY, press) });
    };
    const onUp = () => {
      const drag = view().drag;
      if (drag) {
        if (drag.target) performDrop(projectId, drag, drag.target);
        // The click the browser sends after this release belongs to the drag.
        suppressClick.current = true;
        setTimeout(() => {
          suppressClick.current = false;
        }, 0);
      }
      finish();
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', finish);
    return () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', finish);
      finish();
    };
  }, [projectId]);

  const onPointerDown = (event: React.PointerEvent, item: { id: string; kind: ItemKind; name: string }) => {
    if (event.button !== 0 || event.shiftKey || event.ctrlKey || event.metaKey) return;
    const target = event.target as Element;
    if (target.closest('.sb-row-action, input')) return;
    pending.current = { ...item, x: event.clientX, y: event.clientY };
  };

  return { onPointerDown, clickSuppressed: () => suppressClick.current };
}
