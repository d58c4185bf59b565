// A script tab: the SQL editor, and below it the result tabs of its runs.

import { useRef, type CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';
import { layoutStores, tablesStores } from '../../shell/workspace/projectStores.ts';
import type { TabContentProps } from '../../shell/workspace/workspaceSlots.ts';
import { workspaceTabsStores } from '../../shell/workspace/workspaceTabsStore.ts';
import { statementErrorMark } from '../editor/errorMark.ts';
import { provideEditorExtension } from '../editor/extensionSlots.ts';
import { SqlEditor } from '../editor/SqlEditor.tsx';
import { selectionStores } from '../../results/selection/index.ts';
import { onResultTabForgotten, onResultTabRerun } from '../run/resultTabHooks.ts';
import { ConsoleHeader } from './ConsoleHeader.tsx';
import { ConsoleResults } from './ConsoleResults.tsx';
import { ResultsSplit } from './ResultsSplit.tsx';
import './console.css';

const MINIMIZED_RESULTS = '40px';

// Grid selections of a result tab go when it closes or runs again.
const forgetSelection = (projectId: string, resultTabId: string) => selectionStores.get(projectId).getState().clearByIds([resultTabId]);
onResultTabForgotten(forgetSelection);
onResultTabRerun(forgetSelection);
provideEditorExtension('statement-error-mark', statementErrorMark);

export function ConsoleView({ projectId, tab }: TabContentProps) {
  const { t } = useTranslation();
  const areaRef = useRef<HTMLDivElement>(null);
  const sizes = layoutStores.use(projectId, (state) => state.horizontalSizes);
  const setSizes = layoutStores.use(projectId, (state) => state.setHorizontalSizes);
  const minimized = workspaceTabsStores.use(projectId, (state) => state.isSqlResultsMinimized);
  const setMinimized = workspaceTabsStores.use(projectId, (state) => state.setSqlResultsMinimized);
  const selectedDb = tablesStores.use(projectId, (state) => state.selectedDb);
  const resultTabs = tab.resultTabs ?? [];
  const hasResults = resultTabs.length > 0;

  const editorStyle: CSSProperties = !hasResults ? { flex: '1 1 auto' } : minimized ? { flex: '1 1 auto' } : { flex: `0 0 ${sizes[0]}` };
  const resultsStyle: CSSProperties = minimized ? { flex: `0 0 ${MINIMIZED_RESULTS}` } : { flex: '1 1 0' };

  return (
    <div className="console-view" ref={areaRef} data-testid="console-view">
      <ConsoleHeader projectId={projectId} tabId={tab.id} />
      <div className="console-editor-pane" style={editorStyle}>
        <SqlEditor projectId={projectId} tab={tab} dbName={tab.dbName || selectedDb} />
      </div>
      {hasResults && (
        <>
          <ResultsSplit
            container={() => areaRef.current}
            label={t('query.resultTabs')}
            onResize={(share) => {
              if (minimized) setMinimized(false);
              const editor = `${Math.round(share * 100)}%`;
              setSizes([editor, `${100 - Math.round(share * 100)}%`]);
            }}
          />
          <div className="console-results" style={resultsStyle} data-testid="console-results">
            <ConsoleResults projectId={projectId} tabId={tab.id} resultTabs={tab.resultTabs} activeResultTabId={tab.activeResultTabId} />
          </div>
        </>
      )}
    </div>
  );
}

export default ConsoleView;
