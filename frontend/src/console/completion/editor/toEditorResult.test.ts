import { describe, expect, it } from 'vitest';
import type { CompletionOption } from '../sources/option.ts';
import { toEditorResult } from './toEditorResult.ts';

const options: CompletionOption[] = [
  { label: 'orders', type: 'table', apply: '`orders`', boost: 3 },
  { label: 'o.id', type: 'column', apply: '`o`.`id`', boost: 2 },
  { label: 'ORDER', type: 'keyword', apply: 'ORDER', boost: 1 },
  { label: 'sel', type: 'snippet', apply: 'SELECT ${1:x}', boost: 0 },
  { label: 'NOW', type: 'function', apply: 'NOW()', boost: 0 },
];

describe('editor result', () => {
  it('inside backticks keeps names only and lets each close the quote', () => {
    const result = toEditorResult({ from: 15, to: 18, quoted: true, options });
    expect(result).toMatchObject({ from: 15, to: 18, filter: false });
    expect(result.options.map((option) => [option.label, option.apply])).toEqual([
      ['orders', 'orders`'],
      ['o.id', 'o`.`id`'],
    ]);
  });

  it('outside backticks inserts templates as snippets and plain text as written', () => {
    const result = toEditorResult({ from: 0, to: 3, quoted: false, options });
    expect(result.options.map((option) => typeof option.apply)).toEqual(['string', 'string', 'string', 'function', 'string']);
    expect(result.options[4]!.apply).toBe('NOW()');
  });
});
