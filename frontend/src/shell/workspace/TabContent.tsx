import { useTranslation } from 'react-i18next';
import { useWorkspaceSlots } from './workspaceSlots.ts';
import type { WorkspaceTab } from './workspaceTab.ts';

/** The active tab's view, as provided for its type; a plain text view until then. */
export function TabContent({ projectId, tab }: { projectId: string; tab: WorkspaceTab }) {
  const { t } = useTranslation();
  const View = useWorkspaceSlots((state) => state.tabContent[tab.type]);
  if (View) return <View projectId={projectId} tab={tab} />;
  return (
    <div className={`tab-content-fallback type-${tab.type}`} data-testid="tab-content">
      {tab.status && <div className={`tab-status${tab.isError ? ' error' : ''}`}>{tab.status}</div>}
      {tab.query ? <pre className="tab-query">{tab.query}</pre> : <p className="tab-pending">{t('workspace.contentPending')}</p>}
    </div>
  );
}
