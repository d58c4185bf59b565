import { useSyncExternalStore } from 'react';
import { useSettingsStore } from '../settings/settingsStore.ts';
import { resolveAppearance, systemPrefersDark, watchSystemPreference } from './appearance.ts';
import type { Appearance } from './palettes.ts';

const subscribeSystem = (onChange: () => void) => watchSystemPreference(onChange);

/** "light" or "dark": the stored mode, with "system" resolved against the live preference. */
export function useResolvedAppearance(): Appearance {
  const mode = useSettingsStore((state) => state.themeMode);
  const prefersDark = useSyncExternalStore(subscribeSystem, systemPrefersDark, () => false);
  return resolveAppearance(mode, prefersDark);
}
