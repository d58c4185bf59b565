// The console's background syntax check: half a second after the last change the text goes
// to a worker, created on first use, and its answer becomes a lint diagnostic. A newer check
// supersedes an older one that is still out.

import { linter, type Diagnostic } from '@codemirror/lint';
import type { Extension } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { i18next } from '../../i18n/index.ts';
import { shouldCheckSyntax, type SyntaxDiagnostic } from './syntaxCheck.ts';
import type { SyntaxReply, SyntaxRequest } from './syntaxWorker.ts';

export const LINT_DELAY_MS = 500;

let worker: Worker | null = null;
let nextId = 1;
const waiting = new Map<number, (diagnostics: SyntaxDiagnostic[]) => void>();

function syntaxWorker(): Worker {
  if (worker) return worker;
  const created = new Worker(new URL('./syntaxWorker.ts', import.meta.url), { type: 'module' });
  created.onmessage = (event: MessageEvent<SyntaxReply>) => {
    const resolve = waiting.get(event.data.id);
    waiting.delete(event.data.id);
    resolve?.(event.data.diagnostics);
  };
  created.onerror = (event) => {
    console.error('Syntax worker failed', event.message);
    for (const resolve of waiting.values()) resolve([]);
    waiting.clear();
    worker = null;
  };
  worker = created;
  return created;
}

function requestCheck(text: string): Promise<SyntaxDiagnostic[]> {
  const id = nextId++;
  // Only the newest question matters; older ones answer with nothing.
  for (const resolve of waiting.values()) resolve([]);
  waiting.clear();
  return new Promise((resolve) => {
    waiting.set(id, resolve);
    const request: SyntaxRequest = { id, text };
    syntaxWorker().postMessage(request);
  });
}

async function lintSource(view: EditorView): Promise<readonly Diagnostic[]> {
  const text = view.state.doc.toString();
  if (!shouldCheckSyntax(text)) return [];
  const found = await requestCheck(text);
  const length = view.state.doc.length;
  return found
    .filter((diagnostic) => diagnostic.to <= length)
    .map((diagnostic) => ({
      from: diagnostic.from,
      to: diagnostic.to,
      severity: diagnostic.severity,
      message: diagnostic.message || i18next.t('sqlEditor.invalidSyntax'),
    }));
}

export function syntaxLinter(): Extension {
  return linter(lintSource, { delay: LINT_DELAY_MS });
}
