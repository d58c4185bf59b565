import { describe, expect, it, vi } from 'vitest';
import { GENERAL_SNIPPETS, snippetTemplate, type Snippet } from './builtins.ts';
import { completionSnippets, createSnippetStore, SNIPPETS_KEY } from './snippetStore.ts';
import { editorTemplate } from './template.ts';

function memoryStorage(initial: string | Error) {
  const saved: string[] = [];
  return {
    saved,
    storage: {
      load: vi.fn(async () => {
        if (initial instanceof Error) throw initial;
        return initial;
      }),
      save: vi.fn(async (key: string, text: string) => {
        expect(key).toBe(SNIPPETS_KEY);
        saved.push(text);
      }),
    },
  };
}

const user = (id: string, prefix: string, body = 'SELECT 1'): Snippet => ({ id, prefix, description: '', body, isBuiltin: false });

describe('snippet store', () => {
  it.each([
    ['[]', 0],
    ['[{"id":"a","prefix":" p ","description":" d ","body":"B"}]', 1],
    ['{"not":"a list"}', 0],
    ['not json', 0],
  ])('loads %s as the DDL built-ins plus %i user snippets', async (text, count) => {
    const { storage } = memoryStorage(text);
    const store = createSnippetStore(storage);
    await store.getState().load();
    const users = store.getState().snippets.filter((snippet) => !snippet.isBuiltin);
    expect(users).toHaveLength(count);
    if (count) expect(users[0]).toMatchObject({ prefix: 'p', description: 'd', body: 'B' });
    expect(store.getState().snippets.filter((snippet) => snippet.isBuiltin).every((snippet) => snippet.id.startsWith('builtin_'))).toBe(true);
  });

  it('keeps only the built-ins when loading fails', async () => {
    const { storage } = memoryStorage(new Error('store closed'));
    const store = createSnippetStore(storage);
    await store.getState().load();
    expect(store.getState().snippets.every((snippet) => snippet.isBuiltin)).toBe(true);
  });

  it('saves by id, persists only user snippets, and deletes every user snippet sharing the prefix', async () => {
    const { storage, saved } = memoryStorage('[]');
    const store = createSnippetStore(storage);
    await store.getState().load();
    await store.getState().save(user('a', ' page '));
    await store.getState().save({ ...user('a', 'page'), body: 'SELECT 2' });
    expect(JSON.parse(saved.at(-1)!)).toEqual([{ id: 'a', prefix: 'page', description: '', body: 'SELECT 2' }]);
    store.setState({ snippets: [...store.getState().snippets, user('b', 'PAGE'), user('c', 'other')] });
    await store.getState().remove('a');
    expect(store.getState().snippets.filter((snippet) => !snippet.isBuiltin).map((snippet) => snippet.id)).toEqual(['c']);
    await store.getState().remove('builtin_add_col');
    expect(store.getState().snippets.some((snippet) => snippet.id === 'builtin_add_col')).toBe(true);
  });

  it('lets a user prefix replace a built-in one in completion', () => {
    const list = completionSnippets([user('mine', 'SEL', 'SELECT 42')]);
    const sel = list.filter((snippet) => snippet.prefix.toLowerCase() === 'sel');
    expect(sel).toEqual([expect.objectContaining({ id: 'mine' })]);
    expect(list).toHaveLength(GENERAL_SNIPPETS.length);
  });

  it.each([
    ['builtin-ci', 'CREATE INDEX idx_name\nON table (column);', 'CREATE INDEX ${idx_name}\nON ${table} (${column});'],
    ['builtin-join', 'JOIN table ON left_column = right_column', 'JOIN ${table} ON ${left_column} = ${right_column}'],
    ['custom', 'SELECT table FROM $1 WHERE x = $0', 'SELECT table FROM $1 WHERE x = $0'],
  ])('template of %s', (id, body, template) => {
    expect(snippetTemplate({ id, body })).toBe(template);
  });

  it.each([
    ['SELECT $1 FROM ${2:t}$0', 'SELECT ${1} FROM ${2:t}${0}'],
    ['cost $$5', 'cost $$5'],
  ])('editor form of %s', (template, expected) => {
    expect(editorTemplate(template)).toBe(expected);
  });
});
