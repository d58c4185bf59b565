import { useEffect, type CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';
import { ContextMenuHost } from '../ui/ContextMenu.tsx';
import { DialogHost } from '../ui/DialogHost.tsx';
import { installModalFocusTrap } from '../ui/modalFocusTrap.ts';
import { PathDialogHost } from '../ui/PathDialog.tsx';
import { Toast } from '../ui/toast.ts';
import { Tooltip } from '../ui/Tooltip.tsx';
import { SettingsDialogHost } from '../settingsDialog/SettingsDialogHost.tsx';
import { ConnectionDialog } from './connections/ConnectionDialog.tsx';
import { ConnectionsPane } from './connections/ConnectionsPane.tsx';
import { ChromeToolbar } from './workspace/ChromeToolbar.tsx';
import { SidebarIcon } from './workspace/icons.tsx';
import { ProjectTabStrip } from './workspace/ProjectTabStrip.tsx';
import { useRootStore } from './workspace/rootStore.ts';
import { fitSideWidth, useWindowWidth } from './workspace/paneLimits.ts';
import { pxValue, Splitter } from './workspace/Splitter.tsx';
import { WelcomeScreen } from './workspace/WelcomeScreen.tsx';
import { Workspace } from './workspace/Workspace.tsx';
import { UnconnectedProject } from './workspace/UnconnectedProject.tsx';
import { reopenLastSession } from './workspace/drafts/openProjects.ts';
import { installDraftFlushTriggers } from './workspace/drafts/workspaceDrafts.ts';
import { handleWindowCloseRequests } from './workspace/WindowButtons.tsx';
import { offerStoreRepair } from './storeProblem.ts';
import './workspace/workspace.css';

const PANE_MIN = 180;
const PANE_MAX = 420;
const PANE_DEFAULT = 250;
const MAIN_MIN = 1080;

let started = false;

/** Loads the saved connections once per page, however often the view mounts. */
function useStartOnce() {
  useEffect(() => {
    if (started) return;
    started = true;
    void useRootStore
      .getState()
      .loadConnections()
      .then(() => reopenLastSession())
      .then(() => offerStoreRepair(() => useRootStore.getState().loadConnections()));
    installDraftFlushTriggers();
    handleWindowCloseRequests();
    installModalFocusTrap();
  }, []);
}

function TopStrip({ hasProject }: { hasProject: boolean }) {
  const { t } = useTranslation();
  const sidebarOpen = useRootStore((state) => state.sidebarOpen);
  const setSidebarOpen = useRootStore((state) => state.setSidebarOpen);
  return (
    <div className="top-strip" data-testid="top-strip">
      {!sidebarOpen && (
        <Tooltip content={t('chrome.expandSidebar')}>
          <button
            type="button"
            className="chrome-button expand-sidebar"
            aria-label={t('chrome.expandSidebar')}
            data-testid="expand-sidebar"
            onClick={() => setSidebarOpen(true)}
          >
            <SidebarIcon />
          </button>
        </Tooltip>
      )}
      {hasProject ? <ProjectTabStrip /> : <div className="top-strip-fill" />}
      <ChromeToolbar />
    </div>
  );
}

/** The main window: connections pane on the left, project tabs and workspace on the right. */
export function App() {
  useStartOnce();
  const { t } = useTranslation();
  const sidebarOpen = useRootStore((state) => state.sidebarOpen);
  const sidebarSizes = useRootStore((state) => state.sidebarSizes);
  const setSidebarSizes = useRootStore((state) => state.setSidebarSizes);
  const connectionsLoaded = useRootStore((state) => state.connectionsLoaded);
  const activeProject = useRootStore((state) => state.projects.find((project) => project.id === state.activeProjectId) ?? null);
  const activeUnconnected = useRootStore((state) => state.activeProjectId !== null && state.unconnected.has(state.activeProjectId));
  const windowWidth = useWindowWidth();
  const paneWidth = fitSideWidth(pxValue(sidebarSizes[0], PANE_DEFAULT), PANE_MIN, PANE_MAX, windowWidth, MAIN_MIN);
  const mainStyle = activeProject?.color ? ({ '--connection-color': activeProject.color } as CSSProperties) : undefined;

  return (
    <div className="app-shell" data-testid="main-view" data-connections-loaded={connectionsLoaded}>
      {sidebarOpen && (
        <>
          <div className="connections-slot" style={{ width: paneWidth }}>
            <ConnectionsPane />
          </div>
          <Splitter
            size={paneWidth}
            min={PANE_MIN}
            max={() => Math.min(PANE_MAX, window.innerWidth - MAIN_MIN)}
            onResize={(width) => setSidebarSizes([`${width}px`, 'auto'])}
            label={t('connection.connections')}
          />
        </>
      )}
      <main className="main-pane" style={mainStyle}>
        <TopStrip hasProject={activeProject !== null} />
        {activeProject === null ? (
          <WelcomeScreen />
        ) : activeUnconnected ? (
          <UnconnectedProject key={activeProject.id} project={activeProject} />
        ) : (
          <Workspace key={activeProject.id} project={activeProject} />
        )}
      </main>
      <ConnectionDialog />
      <SettingsDialogHost />
      <DialogHost />
      <ContextMenuHost />
      <PathDialogHost />
      <Toast />
    </div>
  );
}
