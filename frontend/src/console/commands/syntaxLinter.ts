// The console's background syntax check: half a second after the last change the text goes
// to a worker, created on first use, and its answer becomes a lint diagnostic. One worker
// serves every console.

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

// Per editor, only the newest question matters; an older one still out answers with nothing.
const latestOf = new WeakMap<EditorView, number>();

function requestCheck(view: EditorView, text: string): Promise<SyntaxDiagnostic[]> {
  const id = nextId++;
  const previous = latestOf.get(view);
  if (previous !== undefined) {
    waiting.get(previous)?.([]);
    waiting.delete(previous);
  }
  latestOf.set(view, id);
  return new Promise((resolve) => {
    waiting.set(id, resolve);
    const request: SyntaxRequest = { id, text };
    syntaxWorker().postMessage(request);
  });
}

async function lintSource(view: EditorView): Promise<readonly Diagnostic[]> {
  const text = view.state.doc.toString();
  if (!shouldCheckSyntax(text)) return [];
  const found = await requestCheck(view, text);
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
