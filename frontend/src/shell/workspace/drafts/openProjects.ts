// The projects open in the last session: remembered as they change, reopened at start (unless
// the setting says no) without connecting; each connects when it is first shown.

import { StorageService } from '../../../bridge/methods.ts';
import { useSettingsStore } from '../../settings/settingsStore.ts';
import { projectFor, type Project } from '../projectIdentity.ts';
import { tablesStores } from '../projectStores.ts';
import { useRootStore } from '../rootStore.ts';
import { restoreWorkspace } from './workspaceDrafts.ts';

export const OPEN_PROJECTS_KEY = 'open_projects.json';

export interface OpenProjectsRecord {
  /** Saved connection id and database of each open project, in strip order. */
  projects: { connectionId: string; database: string }[];
  activeProjectId: string;
}

/** The stored record, or an empty one for anything that is not one. */
export function parseOpenProjects(text: string): OpenProjectsRecord {
  const empty: OpenProjectsRecord = { projects: [], activeProjectId: '' };
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return empty;
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return empty;
  const { projects, activeProjectId } = value as { projects?: unknown; activeProjectId?: unknown };
  const list = Array.isArray(projects)
    ? projects.flatMap((entry: unknown) => {
        const { connectionId, database } = (entry ?? {}) as { connectionId?: unknown; database?: unknown };
        return typeof connectionId === 'string' && connectionId && typeof database === 'string' ? [{ connectionId, database }] : [];
      })
    : [];
  return { projects: list, activeProjectId: typeof activeProjectId === 'string' ? activeProjectId : '' };
}

/** No password or other connection field is stored here: only which database of which connection. */
export function openProjectsOf(projects: readonly Project[], activeProjectId: string | null): OpenProjectsRecord {
  return {
    projects: projects.map((project) => ({ connectionId: project.baseConnId, database: project.dbname })),
    activeProjectId: activeProjectId ?? '',
  };
}

let remembering = false;

function startRemembering(): void {
  if (remembering) return;
  remembering = true;
  let written = '';
  const write = (projects: readonly Project[], activeProjectId: string | null) => {
    const text = JSON.stringify(openProjectsOf(projects, activeProjectId));
    if (text === written) return;
    written = text;
    StorageService.SaveJSON(OPEN_PROJECTS_KEY, text).catch((error: unknown) => console.error('Failed to remember open projects', error));
  };
  const { projects, activeProjectId } = useRootStore.getState();
  write(projects, activeProjectId);
  useRootStore.subscribe((state, prev) => {
    if (state.projects !== prev.projects || state.activeProjectId !== prev.activeProjectId) write(state.projects, state.activeProjectId);
  });
}

/** At start, once the connections are loaded: the last session's projects come back unconnected. */
export async function reopenLastSession(): Promise<void> {
  try {
    if (!useSettingsStore.getState().reopenProjectsOnStart) return;
    const stored = parseOpenProjects(await StorageService.LoadJSON(OPEN_PROJECTS_KEY));
    const { connections } = useRootStore.getState();
    const projects: Project[] = [];
    for (const entry of stored.projects) {
      const conn = connections.find((candidate) => candidate.id === entry.connectionId);
      const project = conn ? projectFor(conn, entry.database) : null;
      if (project && !projects.some((open) => open.id === project.id)) projects.push(project);
    }
    await Promise.all(projects.map((project) => restoreWorkspace(project.id)));
    for (const project of projects) tablesStores.get(project.id).getState().setSelectedDb(project.dbname);
    useRootStore.getState().addUnconnectedProjects(projects, stored.activeProjectId || null);
  } catch (error) {
    console.error('Failed to reopen the last session', error);
  } finally {
    startRemembering();
  }
}
