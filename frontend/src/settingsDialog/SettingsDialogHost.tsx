// Always mounted: starts the update state once and loads the dialog only when it is opened.

import { lazy, Suspense, useEffect } from 'react';
import { useSettingsStore } from '../shell/settings/settingsStore.ts';
import { useUpdateStore } from './updateStore.ts';

const SettingsDialog = lazy(() => import('./SettingsDialog.tsx'));

export function SettingsDialogHost() {
  const open = useSettingsStore((state) => state.settingsModalOpen);
  useEffect(() => {
    void useUpdateStore.getState().init();
  }, []);
  if (!open) return null;
  return (
    <Suspense fallback={null}>
      <SettingsDialog />
    </Suspense>
  );
}
