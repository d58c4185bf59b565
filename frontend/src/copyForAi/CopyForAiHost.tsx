// Shows the active workspace's dialog or chip. Mounted on its own root the first time the
// toolbar command runs, so none of this loads before then.

import { useRootStore } from '../shell/workspace/rootStore.ts';
import CopyForAiView from './CopyForAiDialog.tsx';
import './copyForAi.css';

export default function CopyForAiHost() {
  const projectId = useRootStore((state) => state.activeProjectId);
  return projectId ? <CopyForAiView key={projectId} projectId={projectId} /> : null;
}
