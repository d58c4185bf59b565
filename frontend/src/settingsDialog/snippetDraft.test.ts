import { describe, expect, it } from 'vitest';
import type { Snippet } from '../console/completion/snippets/builtins.ts';
import { canSaveSnippet, filterSnippets, newCustomSnippet } from './snippetDraft.ts';

const snippet = (patch: Partial<Snippet>): Snippet => ({ id: 'snippet-1', prefix: 'page', description: 'Pagination', body: 'LIMIT $1', isBuiltin: false, ...patch });

describe('snippet validation', () => {
  it.each([
    ['prefix and body', {}, true],
    ['a blank prefix', { prefix: '   ' }, false],
    ['an empty prefix', { prefix: '' }, false],
    ['a blank body', { body: ' \n\t' }, false],
    ['no description', { description: '' }, true],
    ['a built-in', { isBuiltin: true }, false],
  ] as const)('%s → saveable %s', (_name, patch, expected) => {
    expect(canSaveSnippet(snippet(patch))).toBe(expected);
  });

  it('a new snippet is custom, empty and named after the time', () => {
    expect(newCustomSnippet(1700000000123)).toStrictEqual({ id: 'snippet-1700000000123', prefix: '', description: '', body: '', isBuiltin: false });
  });
});

describe('snippet search', () => {
  const list = [
    snippet({ id: 'a', prefix: 'sel', description: 'Select rows' }),
    snippet({ id: 'b', prefix: 'page', description: 'Safe pagination' }),
    snippet({ id: 'c', prefix: 'ct', description: '' }),
  ];
  it.each([
    ['', ['a', 'b', 'c']],
    ['  ', ['a', 'b', 'c']],
    ['SEL', ['a']],
    ['  pag ', ['b']],
    ['rows', ['a']],
    ['t', ['a', 'b', 'c']],
    ['zzz', []],
  ])('%j finds %j', (search, ids) => {
    expect(filterSnippets(list, search).map((item) => item.id)).toStrictEqual(ids);
  });
});
