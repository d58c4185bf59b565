// The golden corpus of SQL texts (tests/sqltext/corpus): every text must split into the
// statements the mariadb client sends for it, compared token by token (the client drops plain
// comments and blanks around them), except where the corpus marks a difference on purpose.
import { describe, expect, it } from 'vitest';
import { splitScript, tokenize } from './index.ts';

interface Difference {
  why: string;
  /** All statements, or only those at the given indexes of `sent`. */
  statements?: string[];
  replace?: Record<string, string>;
}

interface CorpusCase {
  about: string;
  /** Recorded from the mariadb client by tools/sql-corpus-record.sh. */
  sent: string[];
  /** Where a side differs from the client on purpose: why, and the statements it gives instead. */
  differs?: { ui?: Difference; backend?: Difference };
  /** Expected tokens (kind and text, comments included) of the whole text. */
  tokens?: [string, string][];
}

const texts = import.meta.glob<string>('../../../tests/sqltext/corpus/*.sql', { query: '?raw', import: 'default', eager: true });
const expectations = import.meta.glob<CorpusCase>('../../../tests/sqltext/corpus/*.json', { import: 'default', eager: true });
const names = Object.keys(texts).map((path) => path.slice(path.lastIndexOf('/') + 1, -'.sql'.length));

function load(name: string): { text: string; data: CorpusCase } {
  const base = `../../../tests/sqltext/corpus/${name}`;
  const text = texts[`${base}.sql`];
  const data = expectations[`${base}.json`];
  if (text === undefined || data === undefined) throw new Error(`corpus text ${name} lacks its .json`);
  return { text, data };
}

const tokenTexts = (sql: string): string[] => tokenize(sql).map((token) => token.text);

describe('SQL corpus', () => {
  it('has a description and a recording for every text', () => {
    for (const name of names) {
      const { data } = load(name);
      expect(data.about, name).not.toBe('');
      expect(Array.isArray(data.sent), name).toBe(true);
    }
  });

  it.each(names)('%s splits as the mariadb client sends it', (name) => {
    const { text, data } = load(name);
    const ui = data.differs?.ui;
    const expected = (ui?.statements ?? data.sent).map((sql, k) => ui?.replace?.[String(k)] ?? sql);
    const statements = splitScript(text).map((statement) => statement.sql);
    expect(statements.map(tokenTexts)).toEqual(expected.map(tokenTexts));
  });

  it.each(names.filter((name) => load(name).data.tokens !== undefined))('%s reads into the expected tokens', (name) => {
    const { text, data } = load(name);
    expect(tokenize(text, true).map((token) => [token.kind, token.text])).toEqual(data.tokens);
  });
});
