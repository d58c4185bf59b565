// A project brought back from the last session: it connects when first shown, and offers to try
// again when that fails (the reason was shown as a toast).

import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { DatabaseIcon, Spinner } from './icons.tsx';
import { projectLabel, type Project } from './projectIdentity.ts';
import { useRootStore } from './rootStore.ts';

export function UnconnectedProject({ project }: { project: Project }) {
  const { t } = useTranslation();
  const connecting = useRootStore((state) => state.connecting.has(project.id));
  const [failed, setFailed] = useState(false);
  const connect = () => {
    setFailed(false);
    void useRootStore
      .getState()
      .connectProject(project.id)
      .then((done) => {
        if (!done && useRootStore.getState().unconnected.has(project.id)) setFailed(true);
      });
  };
  useEffect(connect, [project.id]);
  const target = projectLabel(project.name, project.dbname);
  return (
    <div className="empty-workspace" data-testid="unconnected-project">
      <div className="empty-workspace-card">
        <span className="empty-workspace-badge" aria-hidden="true">
          <DatabaseIcon size={22} />
        </span>
        {failed && !connecting ? (
          <>
            <h2>{t('workspace.unconnected.failed', { target })}</h2>
            <button type="button" className="primary" data-testid="unconnected-retry" onClick={connect}>
              {t('workspace.unconnected.retry')}
            </button>
          </>
        ) : (
          <h2 className="unconnected-connecting">
            <Spinner size={16} />
            {t('workspace.unconnected.connecting', { target })}
          </h2>
        )}
      </div>
    </div>
  );
}
