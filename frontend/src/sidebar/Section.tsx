import type { ReactNode } from 'react';
import { layoutStores } from '../shell/workspace/projectStores.ts';
import { Tooltip } from '../ui/Tooltip.tsx';
import { ChevronIcon } from './icons.tsx';

type SectionKey = 'tables' | 'scripts' | 'opened';

interface SectionProps {
  projectId: string;
  section: SectionKey;
  title: string;
  count: number;
  actions?: ReactNode;
  children: ReactNode;
  onContextMenu?(event: React.MouseEvent): void;
}

/** A collapsible block of the sidebar; whether it is open lives in the project's layout. */
export function Section({ projectId, section, title, count, actions, children, onContextMenu }: SectionProps) {
  const open = layoutStores.use(projectId, (state) => state.expandedSections[section]);
  const setOpen = layoutStores.use(projectId, (state) => state.setSectionExpanded);
  return (
    <section className={`sb-section${open ? ' open' : ''}`} data-testid={`sidebar-section-${section}`} data-open={open}>
      <div className="sb-section-header">
        <button type="button" className="sb-section-toggle" aria-expanded={open} onClick={() => setOpen(section, !open)}>
          <ChevronIcon className={`sb-chevron${open ? ' open' : ''}`} />
          <span className="sb-section-title">{title}</span>
          <span className="sb-count" data-testid={`sidebar-count-${section}`}>
            {count}
          </span>
        </button>
        {actions && <div className="sb-section-actions">{actions}</div>}
      </div>
      {open && (
        <div className="sb-section-body" onContextMenu={onContextMenu}>
          {children}
        </div>
      )}
    </section>
  );
}

export function IconButton({ label, tooltip, onClick, children, disabled, active, testId }: { label: string; tooltip?: string; onClick(): void; children: ReactNode; disabled?: boolean; active?: boolean; testId?: string }) {
  return (
    <Tooltip content={tooltip ?? label}>
    <button
      type="button"
      className={`sb-icon-button${active ? ' active' : ''}`}
      aria-label={label}
      aria-pressed={active}
      disabled={disabled}
      data-testid={testId}
      onClick={(event) => {
        event.stopPropagation();
        onClick();
      }}
    >
      {children}
    </button>
    </Tooltip>
  );
}
