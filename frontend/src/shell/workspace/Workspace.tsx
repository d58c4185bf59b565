import { useEffect, useRef, type CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';
import { HistoryPanelHost } from '../history/HistoryPanelHost.tsx';
import { EmptyWorkspace } from './EmptyWorkspace.tsx';
import { fitSideWidth, useElementWidth } from './paneLimits.ts';
import type { Project } from './projectIdentity.ts';
import { layoutStores } from './projectStores.ts';
import { pxValue, Splitter } from './Splitter.tsx';
import { TabContent } from './TabContent.tsx';
import { useWorkspaceKeyboard } from './useWorkspaceKeyboard.ts';
import { useWorkspaceSlots } from './workspaceSlots.ts';
import { WorkspaceTabStrip } from './WorkspaceTabStrip.tsx';
import { workspaceTabsStores } from './workspaceTabsStore.ts';
import { WorkspaceToolbar } from './WorkspaceToolbar.tsx';
import { RecentlyClosedButton } from './drafts/RecentlyClosedButton.tsx';
import { takePendingLoad } from './drafts/workspaceDrafts.ts';
import { requestTabLoad } from './workspaceActions.ts';

const SIDEBAR_MIN = 180;
const SIDEBAR_MAX = 420;
const SIDEBAR_DEFAULT = 250;
const PANE_MIN = 820;

/** One project's workspace: toolbar, table/script sidebar and the tabbed work area. */
export function Workspace({ project }: { project: Project }) {
  const { t } = useTranslation();
  useWorkspaceKeyboard(project.id);
  const tabs = workspaceTabsStores.use(project.id, (state) => state.tabs);
  const activeTabId = workspaceTabsStores.use(project.id, (state) => state.activeTabId);
  const sizes = layoutStores.use(project.id, (state) => state.sizes);
  const setSizes = layoutStores.use(project.id, (state) => state.setSizes);
  const Sidebar = useWorkspaceSlots((state) => state.sidebar);
  const activeTab = tabs.find((tab) => tab.id === activeTabId) ?? null;
  const body = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (activeTab && takePendingLoad(project.id, activeTab.id)) requestTabLoad(project.id, activeTab);
    // Only a change of the tab on screen matters.
  }, [project.id, activeTab?.id]);
  const bodyWidth = useElementWidth(body);
  const sidebarWidth = fitSideWidth(pxValue(sizes[0], SIDEBAR_DEFAULT), SIDEBAR_MIN, SIDEBAR_MAX, bodyWidth, PANE_MIN);

  return (
    <div className="workspace" data-testid="workspace" data-project-id={project.id}>
      <WorkspaceToolbar project={project} tab={activeTab} />
      <div ref={body} className="workspace-body" style={{ '--workspace-sidebar-width': `${sidebarWidth}px` } as CSSProperties}>
        <aside className="workspace-sidebar">{Sidebar && <Sidebar projectId={project.id} />}</aside>
        <Splitter
          size={sidebarWidth}
          min={SIDEBAR_MIN}
          max={() => {
            const width = body.current?.getBoundingClientRect().width;
            return Math.min(SIDEBAR_MAX, width === undefined ? SIDEBAR_MAX : width - PANE_MIN);
          }}
          onResize={(width) => setSizes([`${width}px`, 'auto'])}
          label={t('sidebar.resize')}
        />
        <section className="workspace-pane">
          {tabs.length === 0 ? (
            <EmptyWorkspace project={project} />
          ) : (
            <>
              <div className="workspace-tabs-row">
                <WorkspaceTabStrip projectId={project.id} />
                <RecentlyClosedButton projectId={project.id} />
              </div>
              <div className="workspace-content">{activeTab && <TabContent projectId={project.id} tab={activeTab} />}</div>
            </>
          )}
        </section>
      </div>
      <HistoryPanelHost projectId={project.id} />
    </div>
  );
}
