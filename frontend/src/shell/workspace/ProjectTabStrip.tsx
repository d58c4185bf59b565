import type { CSSProperties, MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { i18next } from '../../i18n/index.ts';
import { openContextMenu } from '../../ui/ContextMenu.tsx';
import { Tooltip } from '../../ui/Tooltip.tsx';
import { CloseIcon, DatabaseIcon } from './icons.tsx';
import { projectLabel, type Project } from './projectIdentity.ts';
import { PROJECT_CONTEXT_MENU, useRootStore } from './rootStore.ts';
import { useHorizontalScroll } from './useHorizontalScroll.ts';

const MENU_SIZE = { width: 168, height: 180 };

function openProjectMenu(event: MouseEvent, project: Project) {
  event.preventDefault();
  const { projects, closeProjects } = useRootStore.getState();
  const ids = projects.map((open) => open.id);
  const index = ids.indexOf(project.id);
  const tr = i18next.t.bind(i18next);
  openContextMenu({
    owner: PROJECT_CONTEXT_MENU,
    x: event.clientX,
    y: event.clientY,
    ...MENU_SIZE,
    entries: [
      { kind: 'item', label: tr('connection.closeProjectTab'), onSelect: () => void closeProjects([project.id]) },
      {
        kind: 'item',
        label: tr('connection.closeLeftTabs'),
        disabled: index <= 0,
        onSelect: () => void closeProjects(ids.slice(0, index), project.id),
      },
      {
        kind: 'item',
        label: tr('connection.closeRightTabs'),
        disabled: index >= ids.length - 1,
        onSelect: () => void closeProjects(ids.slice(index + 1), project.id),
      },
      {
        kind: 'item',
        label: tr('connection.closeOtherTabs'),
        disabled: ids.length <= 1,
        onSelect: () => void closeProjects(ids.filter((id) => id !== project.id), project.id),
      },
      { kind: 'item', label: tr('connection.closeAllTabs'), disabled: ids.length === 0, onSelect: () => void closeProjects(ids) },
    ],
  });
}

function ProjectTab({ project, active }: { project: Project; active: boolean }) {
  const { t } = useTranslation();
  const setActiveProject = useRootStore((state) => state.setActiveProject);
  const closeProjects = useRootStore((state) => state.closeProjects);
  const closing = useRootStore((state) => state.closing.has(project.id));
  const label = projectLabel(project.name, project.dbname);
  const style = project.color ? ({ '--tab-accent-color': project.color } as CSSProperties) : undefined;
  return (
    <div
      role="tab"
      tabIndex={0}
      aria-selected={active}
      data-active={active}
      data-project-id={project.id}
      data-testid="project-tab"
      className={`project-tab${active ? ' active' : ''}${closing ? ' is-closing' : ''}`}
      style={style}
      onClick={() => setActiveProject(project.id)}
      onKeyDown={(event) => {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          setActiveProject(project.id);
        }
      }}
      onContextMenu={(event) => openProjectMenu(event, project)}
    >
      <DatabaseIcon className="project-tab-icon" size={14} />
      <Tooltip content={label} className="project-tab-label">
        <span className="project-tab-text">{label}</span>
      </Tooltip>
      {project.isReadOnly && <span className="badge badge-readonly">{t('common.readOnly')}</span>}
      <button
        type="button"
        className="tab-close"
        aria-label={t('common.close')}
        data-testid="project-tab-close"
        onClick={(event) => {
          event.stopPropagation();
          void closeProjects([project.id]);
        }}
      >
        <CloseIcon size={12} />
      </button>
    </div>
  );
}

export function ProjectTabStrip() {
  const { t } = useTranslation();
  const projects = useRootStore((state) => state.projects);
  const activeProjectId = useRootStore((state) => state.activeProjectId);
  const strip = useHorizontalScroll<HTMLDivElement>(activeProjectId);
  return (
    <div ref={strip.ref} className={`project-tabs${strip.className}`} role="tablist" aria-label={t('chrome.projectTabs')} data-testid="project-tabs">
      {projects.map((project) => (
        <ProjectTab key={project.id} project={project} active={project.id === activeProjectId} />
      ))}
    </div>
  );
}
