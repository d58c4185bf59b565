// Editor commands for other parts: the console, the code views and the snippet editor.

export { formatSql, formatChange, FORMAT_OPTIONS } from './formatSql.ts';
export { selectAllOccurrences } from './selectAllOccurrences.ts';
export { openSearch, openReplace, closeSearch, searchPanel } from './searchPanel.ts';
export { commandKeys, type CommandKeyOptions } from './keys.ts';
export { visualAids } from './visualAids.ts';
export { editorSaveAction, openEditorMenu } from './contextMenu.ts';
export { consoleCommands } from './extension.ts';
