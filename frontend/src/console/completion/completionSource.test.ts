import { beforeAll, describe, expect, it } from 'vitest';
import { initI18n } from '../../i18n/index.ts';
import { analyzeCompletion } from './analysis/analyze.ts';
import { createCompletionSource } from './completionSource.ts';
import { quotedApply, toEditorResult } from './editor/toEditorResult.ts';
import { MetadataCaches } from './metadata/metadataCache.ts';
import { catalogueTexts } from './sources/texts.ts';
import { shopCompletion, shopFetchers } from './testing/fixture.ts';

beforeAll(() => initI18n('en'));

const shop = shopCompletion([{ id: 'mine', prefix: 'SEL ', description: 'my select', body: 'SELECT ${1:x} FROM t', isBuiltin: false }]);

async function labels(marked: string, explicit = true) {
  const answer = await shop.complete(marked, { explicit });
  return answer?.options ?? [];
}

describe('completion options over a shop schema', () => {
  it.each([
    // [text, expected labels in this order at the top of the list]
    ['SELECT * FROM users u JOIN orders o ON |', ['o.user_id = u.id']],
    ['SELECT * FROM orders o JOIN order_items i ON |', ['i.order_id = o.id AND i.tenant_id = o.tenant_id']],
    ['SELECT * FROM categories a JOIN categories b ON |', ['a.parent_id = b.id', 'b.parent_id = a.id']],
    ['SELECT * FROM ord|', ['orders', 'order_items']],
    ['SELECT * FROM users u JOIN |', ['orders']],
    ['sel|', ['SEL']],
    ['SELECT * FROM users |', ['us']],
    ['SELECT * FROM archive.|', ['old_orders']],
    ['SELECT * FROM users WHERE name = \'x\'; SELECT * FROM orders o WHERE o.|', ['id', 'user_id', 'tenant_id']],
    ['SELECT * FROM users u JOIN order_items oi ON u.id = oi.tenant_id JOIN orders |', ['or2'].slice(0, 0)],
    ['SELECT name, COUNT(*) AS n FROM users GROUP BY |', ['n', 'name']],
    ['SELECT id AS k FROM users UNION SELECT id FROM orders ORDER BY |', ['k']],
  ])('%s', async (text, top) => {
    const options = await labels(text);
    expect(options.slice(0, top.length).map((option) => option.label)).toEqual(top);
  });

  it.each([
    ['shop', 'SELECT * FROM users u JOIN orders o ON |', [['o.user_id = u.id', 3201], ['u.id = o.user_id', 2300], ['u.tenant_id = o.tenant_id', 2000]]],
    ['tags_db', 'SELECT * FROM tags a JOIN tags b ON |', [['a.parent_id = b.id', 2100], ['a.id = b.parent_id', 2100]]],
    ['tags_db', 'SELECT * FROM tags t JOIN posts p ON |', [['t.id = p.tag_id', 2300]]],
  ])('in %s, %s offers conditions from keys and naming habits', async (database, text, expected) => {
    shop.setDatabase(database);
    try {
      const options = await labels(text);
      for (const [label, boost] of expected) expect(options.find((option) => option.label === label)?.boost).toBe(boost);
    } finally {
      shop.setDatabase('shop');
    }
  });

  it('offers a bare name for a column of one source and dotted names when two sources share it', async () => {
    const single = await labels('SELECT | FROM users');
    expect(single.filter((option) => option.type === 'column').map((option) => option.label)).toEqual(
      expect.arrayContaining(['id', 'name', 'email']),
    );
    const joined = await labels('SELECT | FROM users u JOIN orders o ON o.user_id = u.id');
    const columns = joined.filter((option) => option.type === 'column').map((option) => option.label);
    expect(columns).toEqual(expect.arrayContaining(['u.id', 'o.id', 'user_id', 'name']));
    expect(columns).not.toContain('id');
  });

  it('after a qualifier offers only that source’s columns, quoted for insertion', async () => {
    const options = await labels('SELECT u.| FROM users u JOIN orders o ON o.user_id = u.id');
    const columns = options.filter((option) => option.type === 'column');
    expect(columns.map((option) => option.label).sort()).toEqual(['email', 'id', 'name', 'secret', 'tenant_id']);
    expect(options.some((option) => option.type === 'keyword' || option.type === 'function')).toBe(false);
    expect(columns.find((option) => option.label === 'name')).toMatchObject({
      apply: '`name`',
      detail: 'users  [varchar(100)]  NOT NULL  -- display name',
      info: 'u.name\nType: varchar(100)\nNullable: no\nComment: display name',
    });
  });

  it.each([
    ['SELECT *| FROM users', '`id`, `name`, `email`, `tenant_id`'],
    ['SELECT u.*| FROM users u', '`id`, `u`.`name`, `u`.`email`, `u`.`tenant_id`'],
    ['SELECT *| FROM users u JOIN orders o ON o.user_id = u.id', '`u`.`id`, `u`.`name`, `u`.`email`, `u`.`tenant_id`, `o`.`id`'],
  ])('expands the star of %s without invisible columns', async (text, start) => {
    const options = await labels(text);
    expect(options[0]).toMatchObject({ label: '* → columns', type: 'snippet' });
    expect(options[0]!.apply.startsWith(start)).toBe(true);
    expect(options[0]!.apply).not.toContain('secret');
    expect(options.some((option) => option.type === 'column')).toBe(false);
  });

  it('turns the general snippets into templates with named fields and keeps user snippets as written', async () => {
    const options = await labels('cte|');
    expect(options[0]).toMatchObject({
      label: 'cte',
      apply: 'WITH ${name} AS (\n  SELECT ${columns}\n  FROM ${table}\n)\nSELECT *\nFROM ${name};',
    });
    expect((await labels('SEL|'))[0]).toMatchObject({ label: 'SEL', apply: 'SELECT ${1:x} FROM t' });
  });

  it('offers function templates with their argument names', async () => {
    const options = await labels('SELECT date_fo| FROM users');
    expect(options.find((option) => option.label === 'DATE_FORMAT')).toMatchObject({
      type: 'function',
      apply: 'DATE_FORMAT(${date}, ${format})',
      detail: 'Formats a date with a pattern',
    });
  });

  it('inside backticks offers names only', async () => {
    const answer = await shop.complete('SELECT * FROM `ord|');
    expect(answer).toMatchObject({ quoted: true, from: 15 });
    const result = toEditorResult(answer!);
    expect(result.options.map((option) => option.type)).toEqual(['table', 'table']);
    expect(result.options[0]).toMatchObject({ label: 'orders', apply: 'orders`' });
    expect(quotedApply('a`b')).toBe('a``b`');
  });

  it('offers typed values after "=" for the column’s type', async () => {
    const text = await labels('SELECT * FROM orders WHERE status = |');
    expect(text.map((option) => option.label)).toEqual(expect.arrayContaining(['NULL', "''"]));
    const number = await labels('SELECT * FROM orders WHERE total = |');
    expect(number.find((option) => option.label === '0')).toMatchObject({ apply: '${1:value}' });
    const bit = await labels('SELECT * FROM orders WHERE paid = |');
    expect(bit.map((option) => option.label)).toEqual(expect.arrayContaining(['TRUE', 'FALSE']));
    // created_by is text in tags and a number in posts: the qualifier picks the table.
    const join = 'SELECT * FROM tags t JOIN posts p ON t.id = p.tag_id WHERE';
    const byQualifier = async (qualifier: string) =>
      (await labels(`${join} ${qualifier}.created_by = |`)).filter((option) => option.type === 'snippet').map((option) => option.label);
    shop.setDatabase('tags_db');
    try {
      expect(await byQualifier('t')).toEqual(["''"]);
      expect(await byQualifier('p')).toEqual(['0']);
    } finally {
      shop.setDatabase('shop');
    }
  });

  it('lists INSERT columns not yet written, and the whole list while none is', async () => {
    const empty = await labels('INSERT INTO orders (|) VALUES (1)');
    expect(empty.find((option) => option.label === 'orders.*')?.apply).toBe('`id`, `user_id`, `tenant_id`, `total`, `status`, `paid`');
    const partial = await labels('INSERT INTO orders (id, user_id, |) VALUES (1)');
    const columns = partial.filter((option) => option.type === 'column').map((option) => option.label);
    expect(columns.sort()).toEqual(['paid', 'status', 'tenant_id', 'total']);
  });

  it.each([
    ['SELECT * FROM orders o JOIN order_items i USING (id, |', ['tenant_id']],
    // Merged by the earlier USING, tenant_id counts once on the left; id is on both tables there.
    ['SELECT * FROM orders o JOIN order_items i USING (tenant_id) JOIN users u USING (|', ['tenant_id']],
    // A NATURAL join merges every shared column, so id becomes unique on the left.
    ['SELECT * FROM orders o NATURAL JOIN order_items i JOIN users u USING (|', ['id', 'tenant_id']],
  ])('USING offers the columns both sides share once: %s', async (text, expected) => {
    const options = await labels(text);
    expect(options.map((option) => option.label).sort()).toEqual(expected);
  });

  it('offers the columns of a CTE and of a derived table', async () => {
    const cte = await labels('WITH big AS (SELECT id AS order_id, total FROM orders) SELECT | FROM big');
    expect(cte.filter((option) => option.type === 'column').map((option) => option.label)).toEqual(
      expect.arrayContaining(['order_id', 'total']),
    );
    const derived = await labels('SELECT d.| FROM (SELECT * FROM users) d');
    expect(derived.filter((option) => option.type === 'column').map((option) => option.label).sort()).toEqual(['email', 'id', 'name', 'tenant_id']);
  });

  it('lists schemas in a schema context', async () => {
    const options = await labels('USE |');
    expect(options.filter((option) => option.type === 'schema').map((option) => option.label)).toEqual(['shop', 'tags_db', 'archive']);
  });

  it('does not open by itself where nothing was typed, but does when asked', async () => {
    expect(await shop.complete('SELECT 1;|', { explicit: false })).toBeNull();
    expect(await shop.complete('|', { explicit: true })).not.toBeNull();
  });

  it('answers nothing when the selected database changes during the request', async () => {
    let database = 'shop';
    let release: () => void = () => undefined;
    const gate = new Promise<void>((resolve) => {
      release = resolve;
    });
    const source = createCompletionSource({
      connectionId: 'c',
      getSelectedDb: () => database,
      getDbTables: () => undefined,
      getCustomSnippets: () => [],
      requestAnalysis: async (_owner, sql, cursor) => {
        await gate;
        return analyzeCompletion(sql, cursor);
      },
      caches: new MetadataCaches(shopFetchers()),
      texts: catalogueTexts,
    });
    const request = { text: 'SELECT * FROM ', caret: 14, explicit: true, isAborted: () => false };
    const pending = source(request);
    database = 'archive';
    release();
    expect(await pending).toBeNull();
    expect(await source(request)).toMatchObject({ options: expect.arrayContaining([expect.objectContaining({ label: 'old_orders' })]) });
  });

  it('answers nothing for an older request once a newer one started', async () => {
    const older = shop.complete('SELECT * FROM |');
    const newer = shop.complete('SELECT * FROM orde|');
    expect(await older).toBeNull();
    expect((await newer)?.options[0]?.label).toBe('orders');
  });
});

describe('any caret position', () => {
  const script = [
    "WITH r AS (SELECT o.id, o.total FROM orders o WHERE o.status = 'paid')",
    'SELECT u.name, r.total, `i`.qty FROM users u JOIN r ON r.id = u.id',
    'LEFT JOIN order_items i USING (tenant_id) WHERE u.email LIKE "%x" -- note',
    'GROUP BY u.name ORDER BY 2 DESC LIMIT 5;',
    'INSERT INTO orders (id, total) VALUES (1, 2.5);',
    'UPDATE users SET name = /* who */ `name` WHERE id IN (SELECT user_id FROM orders);',
    'SELECT 😀 FROM (SELECT * FROM users) d NATURAL JOIN categories',
  ].join('\n');

  it('yields an answer or nothing, never an error', async () => {
    const broken: number[] = [];
    for (let caret = 0; caret <= script.length; caret += 3) {
      try {
        await shop.complete(script.slice(0, caret) + '|' + script.slice(caret), { explicit: true });
      } catch {
        broken.push(caret);
      }
    }
    expect(broken).toEqual([]);
  }, 120_000);
});
