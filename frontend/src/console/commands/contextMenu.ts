// The console's right-click menu: what it offers for the editor's state, where it opens, and
// what each entry does. Clipboard failures are ignored; the editor gets the focus back.

import { selectAll } from '@codemirror/commands';
import { EditorSelection, Facet, type EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { i18next } from '../../i18n/index.ts';
import type en from '../../i18n/en.json';
import { formatShortcutForDisplay, getShortcut, type ShortcutActionId } from '../../shell/shortcuts/index.ts';
import { openContextMenu, type MenuEntry } from '../../ui/contextMenuStore.ts';
import { readClipboardText, writeClipboardText } from '../../ui/clipboard.ts';
import { formatSql } from './formatSql.ts';
import { openReplace, openSearch } from './searchPanel.ts';

export const MENU_OWNER = 'sql-editor';
export const MENU_WIDTH = 240;
export const MENU_HEIGHT = 320;
export const MENU_MIN_WIDTH = 220;
const EDGE = 8;
const FAR_EDGE = 12;

export type EditorMenuItemId = 'cut' | 'copy' | 'paste' | 'format' | 'find' | 'replace' | 'select-all' | 'save';

type CatalogueKey = keyof typeof en;

export interface EditorMenuItem {
  id: EditorMenuItemId;
  labelKey: CatalogueKey;
  shortcutId: ShortcutActionId;
  enabled: boolean;
}

export type EditorMenuRow = EditorMenuItem | 'separator';

/** The entries for the editor as it is now. */
export function editorMenuRows(state: EditorState): EditorMenuRow[] {
  const hasSelection = !state.selection.main.empty;
  return [
    { id: 'cut', labelKey: 'sqlEditor.contextMenu.cut', shortcutId: 'cut', enabled: hasSelection },
    { id: 'copy', labelKey: 'sqlEditor.contextMenu.copy', shortcutId: 'copy', enabled: hasSelection },
    { id: 'paste', labelKey: 'sqlEditor.contextMenu.paste', shortcutId: 'paste', enabled: true },
    'separator',
    {
      id: 'format',
      labelKey: hasSelection ? 'sqlEditor.contextMenu.formatSelection' : 'sqlEditor.contextMenu.formatDocument',
      shortcutId: 'formatSql',
      enabled: true,
    },
    { id: 'find', labelKey: 'sqlEditor.contextMenu.find', shortcutId: 'find', enabled: true },
    { id: 'replace', labelKey: 'sqlEditor.contextMenu.replace', shortcutId: 'replace', enabled: true },
    { id: 'select-all', labelKey: 'sqlEditor.contextMenu.selectAll', shortcutId: 'selectAll', enabled: true },
    'separator',
    { id: 'save', labelKey: 'sqlEditor.contextMenu.saveScript', shortcutId: 'saveSql', enabled: true },
  ];
}

/** Where the menu opens for a click at (x, y): kept inside the window. */
export function editorMenuPosition(x: number, y: number, windowWidth: number, windowHeight: number): { x: number; y: number } {
  return {
    x: Math.max(EDGE, Math.min(x, windowWidth - MENU_WIDTH - FAR_EDGE)),
    y: Math.max(EDGE, Math.min(y, windowHeight - MENU_HEIGHT - FAR_EDGE)),
  };
}

/** The save flow of the console that owns this editor. */
export const editorSaveAction = Facet.define<(view: EditorView) => void, ((view: EditorView) => void) | null>({
  combine: (values) => values[values.length - 1] ?? null,
});

function selectedText(state: EditorState): string {
  const main = state.selection.main;
  return state.sliceDoc(main.from, main.to);
}

async function cut(view: EditorView) {
  const main = view.state.selection.main;
  if (main.empty) return;
  await writeClipboardText(view.state.sliceDoc(main.from, main.to));
  view.dispatch({ changes: { from: main.from, to: main.to }, userEvent: 'delete.cut' });
}

async function paste(view: EditorView) {
  const text = await readClipboardText();
  const main = view.state.selection.main;
  view.dispatch({
    changes: { from: main.from, to: main.to, insert: text },
    selection: EditorSelection.cursor(main.from + text.length),
    userEvent: 'input.paste',
    scrollIntoView: true,
  });
}

function runItem(view: EditorView, id: EditorMenuItemId): void {
  const done = () => view.focus();
  const ignore = (error: unknown) => console.warn('Editor clipboard action failed', error);
  switch (id) {
    case 'cut':
      void cut(view).catch(ignore).finally(done);
      return;
    case 'copy':
      void writeClipboardText(selectedText(view.state)).catch(ignore).finally(done);
      return;
    case 'paste':
      void paste(view).catch(ignore).finally(done);
      return;
    case 'format':
      formatSql(view);
      break;
    case 'find':
      // The panel takes the focus itself.
      openSearch(view);
      return;
    case 'replace':
      openReplace(view);
      return;
    case 'select-all':
      selectAll(view);
      break;
    case 'save':
      view.state.facet(editorSaveAction)?.(view);
      break;
  }
  done();
}

export function openEditorMenu(view: EditorView, clientX: number, clientY: number): void {
  const t = i18next.t.bind(i18next);
  const entries: MenuEntry[] = editorMenuRows(view.state).map((row) =>
    row === 'separator'
      ? { kind: 'separator' }
      : {
          kind: 'item',
          label: t(row.labelKey),
          shortcut: formatShortcutForDisplay(getShortcut(row.shortcutId)),
          disabled: !row.enabled,
          testId: `editor-menu-${row.id}`,
          onSelect: () => runItem(view, row.id),
        },
  );
  const at = editorMenuPosition(clientX, clientY, window.innerWidth, window.innerHeight);
  openContextMenu({ owner: MENU_OWNER, x: at.x, y: at.y, width: MENU_MIN_WIDTH, height: MENU_HEIGHT, entries });
}

/** Right clicks in the text open the menu instead of the web view's own. */
export const editorContextMenu = EditorView.domEventHandlers({
  contextmenu(event, view) {
    event.preventDefault();
    openEditorMenu(view, event.clientX, event.clientY);
    return true;
  },
});
