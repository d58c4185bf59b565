// The console's background syntax check: half a second after the last change the text goes
// to the parser worker (the one completion uses, created on first use), and its answer becomes
// a lint diagnostic. Per editor only the newest question matters; an older one still waiting
// answers with nothing.

import { linter, type Diagnostic } from '@codemirror/lint';
import type { Extension } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { i18next } from '../../i18n/index.ts';
import { requestSyntaxCheck } from '../completion/worker/requestAnalysis.ts';
import { shouldCheckSyntax } from './syntaxCheck.ts';

export const LINT_DELAY_MS = 500;

async function lintSource(view: EditorView): Promise<readonly Diagnostic[]> {
  const text = view.state.doc.toString();
  if (!shouldCheckSyntax(text)) return [];
  const found = await requestSyntaxCheck(view, text);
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
