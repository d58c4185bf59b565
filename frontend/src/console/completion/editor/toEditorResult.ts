// The ranked options in the editor's terms: templates become snippets, and inside backticks only
// names remain, each closing the quote itself.

import { snippet, type Completion, type CompletionResult } from '@codemirror/autocomplete';
import type { CompletionAnswer } from '../completionSource.ts';
import { editorTemplate } from '../snippets/template.ts';
import type { CompletionOption } from '../sources/option.ts';

const NAME_TYPES = new Set(['column', 'table', 'schema']);


export function quotedApply(apply: string): string {
  return apply.startsWith('`') ? apply.slice(1) : apply.replaceAll('`', '``') + '`';
}

function toCompletion(option: CompletionOption, quoted: boolean): Completion {
  const completion: Completion = { label: option.label, type: option.icon ? `${option.type} ${option.icon}` : option.type };
  if (option.detail) completion.detail = option.detail;
  if (option.info) completion.info = option.info;
  if (quoted) completion.apply = quotedApply(option.apply);
  else if (option.type === 'snippet' || option.type === 'function') {
    completion.apply = option.apply.includes('${') || /\$\d/.test(option.apply) ? snippet(editorTemplate(option.apply)) : option.apply;
  } else completion.apply = option.apply;
  return completion;
}

export function toEditorResult(answer: CompletionAnswer): CompletionResult {
  const options = answer.quoted ? answer.options.filter((option) => NAME_TYPES.has(option.type)) : answer.options;
  // The list comes ranked and filtered; every keystroke asks again rather than re-filtering here.
  return { from: answer.from, to: answer.to, filter: false, options: options.map((option) => toCompletion(option, answer.quoted)) };
}
