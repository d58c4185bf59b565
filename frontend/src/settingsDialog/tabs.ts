// The dialog's tabs in display order.

export const SETTINGS_TABS = [
  { id: 'general', labelKey: 'settings.tabs.general' },
  { id: 'guide', labelKey: 'settings.tabs.guide' },
  { id: 'editor', labelKey: 'settings.tabs.editor' },
  { id: 'grid', labelKey: 'settings.tabs.grid' },
  { id: 'snippets', labelKey: 'settings.tabs.snippets' },
  { id: 'shortcuts', labelKey: 'settings.tabs.shortcuts' },
  { id: 'about', labelKey: 'settings.tabs.about' },
] as const;

export type SettingsTab = (typeof SETTINGS_TABS)[number]['id'];

export function asSettingsTab(id: string): SettingsTab {
  return SETTINGS_TABS.some((tab) => tab.id === id) ? (id as SettingsTab) : 'general';
}
