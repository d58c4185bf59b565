import { useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { closeContextMenu, useContextMenuStore, type MenuEntry } from './contextMenuStore.ts';
import { clampToViewport } from './placement.ts';
import './ui.css';

export { openContextMenu, closeContextMenu, type MenuEntry, type OpenMenu } from './contextMenuStore.ts';

const MARGIN = 10;
const SUBMENU_WIDTH = 224;

function viewport() {
  return { width: window.innerWidth, height: window.innerHeight };
}

function MenuList({ entries, onDone }: { entries: MenuEntry[]; onDone: () => void }) {
  const [openSub, setOpenSub] = useState<number | null>(null);
  const [subSide, setSubSide] = useState<'right' | 'left'>('right');
  return (
    <>
      {entries.map((entry, index) => {
        if (entry.hidden) return null;
        if (entry.kind === 'separator') return <div key={index} className="context-menu-separator" role="separator" />;
        const hasSub = !!entry.submenu?.length;
        return (
          <div
            key={index}
            className="context-menu-item-wrap"
            onMouseEnter={(event) => {
              if (!hasSub) return setOpenSub(null);
              const rect = event.currentTarget.getBoundingClientRect();
              setSubSide(rect.right + SUBMENU_WIDTH + MARGIN <= window.innerWidth ? 'right' : 'left');
              setOpenSub(index);
            }}
          >
            <button
              type="button"
              role="menuitem"
              className={`context-menu-item${entry.destructive ? ' destructive' : ''}`}
              disabled={entry.disabled}
              data-testid={entry.testId}
              onClick={() => {
                if (hasSub) return setOpenSub(index);
                onDone();
                entry.onSelect?.();
              }}
            >
              <span>{entry.label}</span>
              {entry.shortcut && <span className="context-menu-shortcut">{entry.shortcut}</span>}
              {hasSub && <span className="context-menu-chevron" aria-hidden="true">›</span>}
            </button>
            {hasSub && openSub === index && (
              <div className={`context-menu context-submenu side-${subSide}`} role="menu" style={{ width: SUBMENU_WIDTH }}>
                <MenuList entries={entry.submenu ?? []} onDone={onDone} />
              </div>
            )}
          </div>
        );
      })}
    </>
  );
}

/** Renders the open context menu; mount once near the root. */
export function ContextMenuHost() {
  const menu = useContextMenuStore((state) => state.menu);
  const ref = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState<{ x: number; y: number } | null>(null);

  useLayoutEffect(() => {
    if (!menu) return setPosition(null);
    const measured = ref.current?.getBoundingClientRect();
    const box = {
      width: Math.max(menu.width, measured?.width ?? 0),
      height: Math.max(menu.height, measured?.height ?? 0),
    };
    setPosition(clampToViewport(menu.x, menu.y, box, viewport(), MARGIN));
  }, [menu]);

  useLayoutEffect(() => {
    if (!menu) return;
    const onPointer = (event: MouseEvent) => {
      if (event.button !== 0) return;
      if (ref.current?.contains(event.target as Node)) return;
      closeContextMenu();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeContextMenu();
    };
    window.addEventListener('mousedown', onPointer, true);
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('blur', onBlur);
    function onBlur() {
      closeContextMenu();
    }
    return () => {
      window.removeEventListener('mousedown', onPointer, true);
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('blur', onBlur);
    };
  }, [menu]);

  if (!menu) return null;
  return createPortal(
    <div
      ref={ref}
      className="context-menu"
      role="menu"
      data-testid="context-menu"
      style={{ left: position?.x ?? menu.x, top: position?.y ?? menu.y, minWidth: menu.width, visibility: position ? 'visible' : 'hidden' }}
      onContextMenu={(event) => event.preventDefault()}
    >
      <MenuList entries={menu.entries} onDone={() => closeContextMenu()} />
    </div>,
    document.body,
  );
}
