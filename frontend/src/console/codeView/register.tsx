// DDL tabs show their text in a code view, loaded when the first DDL tab opens.

import { lazy, Suspense } from 'react';
import type { TabContentProps } from '../../shell/workspace/workspaceSlots.ts';
import { provideTabContent } from '../../shell/workspace/workspaceSlots.ts';

const DdlTabView = lazy(() => import('./DdlTabView.tsx'));

function DdlTabContent(props: TabContentProps) {
  return (
    <Suspense fallback={null}>
      <DdlTabView {...props} />
    </Suspense>
  );
}

provideTabContent('ddl', DdlTabContent);
