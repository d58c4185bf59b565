// Every customisable action, in the order the settings list them.

export type ShortcutScope = 'editor' | 'search' | 'grid' | 'global';

export const SHORTCUT_ACTIONS = [
  { id: 'executeSql', labelKey: 'sqlEditor.shortcuts.runCurrent', scope: 'editor', defaultShortcut: 'Mod+Enter' },
  { id: 'commitTransaction', labelKey: 'sqlEditor.shortcuts.commitTransaction', scope: 'editor', defaultShortcut: 'Mod+Alt+Enter' },
  { id: 'rollbackTransaction', labelKey: 'sqlEditor.shortcuts.rollbackTransaction', scope: 'editor', defaultShortcut: 'Mod+Alt+Z' },
  { id: 'saveSql', labelKey: 'sqlEditor.shortcuts.saveScript', scope: 'editor', defaultShortcut: 'Mod+S' },
  { id: 'formatSql', labelKey: 'sqlEditor.shortcuts.format', scope: 'editor', defaultShortcut: 'Mod+Alt+L' },
  { id: 'copyLine', labelKey: 'sqlEditor.shortcuts.copyLine', scope: 'editor', defaultShortcut: 'Mod+D' },
  { id: 'deleteLine', labelKey: 'sqlEditor.shortcuts.deleteLine', scope: 'editor', defaultShortcut: 'Mod+Y' },
  { id: 'toggleLineComment', labelKey: 'sqlEditor.shortcuts.toggleComment', scope: 'editor', defaultShortcut: 'Mod+/' },
  { id: 'addNextOccurrence', labelKey: 'sqlEditor.shortcuts.addNextOccurrence', scope: 'editor', defaultShortcut: 'Alt+J / Mod+G' },
  { id: 'selectAllOccurrences', labelKey: 'sqlEditor.shortcuts.selectAllOccurrences', scope: 'editor', defaultShortcut: 'Mod+Shift+G' },
  { id: 'find', labelKey: 'sqlEditor.shortcuts.find', scope: 'search', defaultShortcut: 'Mod+F' },
  { id: 'replace', labelKey: 'sqlEditor.shortcuts.replace', scope: 'search', defaultShortcut: 'Mod+R' },
  { id: 'findNext', labelKey: 'sqlEditor.shortcuts.findNextPrev', scope: 'search', defaultShortcut: 'F3' },
  { id: 'findPrevious', labelKey: 'sqlEditor.shortcuts.findNextPrev', scope: 'search', defaultShortcut: 'Shift+F3' },
  { id: 'cut', labelKey: 'sqlEditor.contextMenu.cut', scope: 'editor', defaultShortcut: 'Mod+X' },
  { id: 'copy', labelKey: 'sqlEditor.contextMenu.copy', scope: 'editor', defaultShortcut: 'Mod+C' },
  { id: 'paste', labelKey: 'sqlEditor.contextMenu.paste', scope: 'editor', defaultShortcut: 'Mod+V' },
  { id: 'selectAll', labelKey: 'sqlEditor.contextMenu.selectAll', scope: 'editor', defaultShortcut: 'Mod+A' },
  { id: 'searchDatabase', labelKey: 'settings.shortcuts.searchDatabase', scope: 'global', defaultShortcut: 'Mod+O' },
  { id: 'jumpToColumn', labelKey: 'settings.shortcuts.jumpToColumn', scope: 'global', defaultShortcut: 'Mod+F12' },
  { id: 'viewRowDetails', labelKey: 'settings.shortcuts.viewRowDetails', scope: 'grid', defaultShortcut: 'Tab' },
  { id: 'closeTab', labelKey: 'settings.shortcuts.closeTab', scope: 'global', defaultShortcut: 'Mod+W' },
  { id: 'newConsole', labelKey: 'settings.shortcuts.newConsole', scope: 'global', defaultShortcut: 'Mod+T' },
  { id: 'reopenClosedTab', labelKey: 'settings.shortcuts.reopenClosedTab', scope: 'global', defaultShortcut: 'Mod+Shift+T' },
] as const satisfies readonly { id: string; labelKey: string; scope: ShortcutScope; defaultShortcut: string }[];

export type ShortcutAction = (typeof SHORTCUT_ACTIONS)[number];
export type ShortcutActionId = ShortcutAction['id'];

const BY_ID = new Map<string, ShortcutAction>(SHORTCUT_ACTIONS.map((action) => [action.id, action]));

export function shortcutAction(id: string): ShortcutAction | undefined {
  return BY_ID.get(id);
}

export function isShortcutActionId(id: unknown): id is ShortcutActionId {
  return typeof id === 'string' && BY_ID.has(id);
}
