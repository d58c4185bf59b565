// Shows the open palette of the active workspace (or the no-project one) in its own root
// above the window, so the shell needs no slot for it.

import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { useRootStore } from '../shell/workspace/rootStore.ts';
import { ColumnJumpPalette } from './ColumnJumpPalette.tsx';
import { NO_PROJECT, useColumnJump, useSearchPalette } from './paletteStore.ts';
import { SearchPalette } from './SearchPalette.tsx';
import './palette.css';

function Palettes() {
  const key = useRootStore((state) =>
    state.activeProjectId && state.projects.some((project) => project.id === state.activeProjectId) ? state.activeProjectId : NO_PROJECT,
  );
  const search = useSearchPalette(key);
  const jump = useColumnJump(key);
  return (
    <>
      {search.open && <SearchPalette key={`search-${key}`} paletteKey={key} />}
      {jump.open && key !== NO_PROJECT && <ColumnJumpPalette key={`jump-${key}`} projectId={key} />}
    </>
  );
}

let mounted = false;

export function mountPaletteHost(): void {
  if (mounted) return;
  mounted = true;
  const container = document.createElement('div');
  container.className = 'palette-root';
  document.body.appendChild(container);
  createRoot(container).render(
    <StrictMode>
      <Palettes />
    </StrictMode>,
  );
}
