// The console's completion as one editor extension: the source, its keys and the snippet list.

import {
  acceptCompletion,
  autocompletion,
  closeCompletion,
  completionStatus,
  moveCompletionSelection,
  startCompletion,
  type CompletionContext,
} from '@codemirror/autocomplete';
import type { Extension } from '@codemirror/state';
import { EditorView, keymap, ViewPlugin } from '@codemirror/view';
import { tablesStores } from '../../../shell/workspace/projectStores.ts';
import type { EditorExtensionContext } from '../../editor/extensionSlots.ts';
import { createCompletionSource } from '../completionSource.ts';
import { metadataCaches } from '../metadata/bridgeFetchers.ts';
import { completionSnippets, useSnippetStore } from '../snippets/snippetStore.ts';
import { catalogueTexts } from '../sources/texts.ts';
import { parserRunning, requestCompletionAnalysis } from '../worker/requestAnalysis.ts';
import { completionTheme } from './completionTheme.ts';
import { toEditorResult } from './toEditorResult.ts';

let started = false;
let warming = false;
let warmedOnce = false;
/** Performance entries the browser bench reads. */
export const WARM_UP_MEASURE = 'pellory:completion-warm-up';
export const REQUEST_MEASURE = 'pellory:completion';
// The parser learns each kind of statement on its first parse; these cover the usual ones.
const WARM_UP: [sql: string, caret: number][] = [
  'SELECT a.id, COUNT(*) AS n FROM t a JOIN u b ON a.id = b.t_id WHERE a.x = 1 AND b. GROUP BY a.id ORDER BY n DESC LIMIT 10',
  'WITH c AS (SELECT id FROM t) SELECT c. FROM c LEFT JOIN (SELECT * FROM u) d ON d.id = c.id',
  'INSERT INTO t (a, ) VALUES (1, 2)',
  "UPDATE t SET a = 1 WHERE b = 'x'",
].map((sql) => [sql, sql.includes('. ') ? sql.indexOf('. ') + 1 : sql.includes(', )') ? sql.indexOf(', )') + 2 : sql.length]);

// Keys typed while completion was still loading (this module, then the snippet list) opened
// nothing; once it is ready, the word being typed in the focused editor gets its list.
function completeWordTypedWhileLoading(): void {
  const active = document.activeElement;
  const view = active instanceof HTMLElement ? EditorView.findFromDOM(active) : null;
  if (!view?.hasFocus || completionStatus(view.state) !== null) return;
  const { empty, head } = view.state.selection.main;
  if (empty && head > 0 && /\w/.test(view.state.sliceDoc(head - 1, head))) startCompletion(view);
}

// The parser's first run is by far its slowest. The worker holds tens of MB, so it starts with
// the first keystroke in a console (not when one opens) and is warmed then, while the user is
// still typing the first word; after it stopped for quiet, the next keystroke warms it again.
function warmParser(): void {
  if (warming || parserRunning()) return;
  warming = true;
  const start = performance.now();
  void (async () => {
    for (const [sql, caret] of WARM_UP) await requestCompletionAnalysis(WARM_UP, sql, caret);
    if (!warmedOnce) performance.measure(WARM_UP_MEASURE, { start });
    warmedOnce = true;
    warming = false;
  })();
}

const warmOnKeystroke = EditorView.updateListener.of((update) => {
  if (update.docChanged) warmParser();
});

export function completionExtension(context: EditorExtensionContext): Extension {
  if (!started) {
    started = true;
    void useSnippetStore.getState().load().then(completeWordTypedWhileLoading);
  }
  const tables = () => tablesStores.get(context.projectId).getState();
  const source = createCompletionSource({
    connectionId: context.projectId,
    getSelectedDb: () => context.dbName || tables().selectedDb,
    getDbTables: () => tables().dbTables,
    getKnownDatabases: () => Object.keys(tables().dbTables),
    getCustomSnippets: () => completionSnippets(useSnippetStore.getState().snippets),
    requestAnalysis: requestCompletionAnalysis,
    caches: metadataCaches,
    texts: catalogueTexts,
  });
  const editorSource = async (ctx: CompletionContext) => {
    const start = performance.now();
    const answer = await source({
      text: ctx.state.doc.toString(),
      caret: ctx.pos,
      explicit: ctx.explicit,
      isAborted: () => ctx.aborted,
    });
    if (answer) performance.measure(REQUEST_MEASURE, { start });
    return answer ? toEditorResult(answer) : null;
  };
  // When the workspace reloads a database's table list, what completion knows of it is stale too.
  const forgetOnReload = ViewPlugin.define(() => {
    const unsubscribe = tablesStores.get(context.projectId).subscribe((state, previous) => {
      if (state.tablesReloadTick !== previous.tablesReloadTick) metadataCaches.invalidate(context.projectId, state.selectedDb || context.dbName);
    });
    return { destroy: unsubscribe };
  });
  return [
    completionTheme,
    warmOnKeystroke,
    forgetOnReload,
    autocompletion({ override: [editorSource], activateOnTyping: true, defaultKeymap: false, maxRenderedOptions: 200 }),
    keymap.of([
      { key: 'Ctrl-Space', run: startCompletion },
      { mac: 'Alt-`', run: startCompletion },
      { mac: 'Alt-i', run: startCompletion },
      { key: 'Escape', run: closeCompletion },
      { key: 'ArrowDown', run: moveCompletionSelection(true) },
      { key: 'ArrowUp', run: moveCompletionSelection(false) },
      { key: 'PageDown', run: moveCompletionSelection(true, 'page') },
      { key: 'PageUp', run: moveCompletionSelection(false, 'page') },
      { key: 'Enter', run: acceptCompletion },
      { key: 'Tab', run: acceptCompletion },
    ]),
  ];
}
