import { describe, expect, it } from 'vitest';
import type { ConnectionConfig } from '../../bridge/records.ts';
import { newConnectionDraft } from './connectionRecord.ts';
import {
  buildConnectionTree,
  filterTokens,
  highlightSegments,
  sortConnections,
  sortNames,
  type TreeInput,
} from './treeFilter.ts';

function conn(id: string, name: string, extra: Partial<ConnectionConfig> = {}): ConnectionConfig {
  return { ...newConnectionDraft(''), id, name, ...extra };
}

function input(partial: Partial<TreeInput>): TreeInput {
  return { connections: [], expanded: new Set(), databases: {}, loading: new Set(), search: '', ...partial };
}

/** The marked runs only, which is what a reader sees highlighted. */
const marks = (text: string, search: string) =>
  highlightSegments(text, filterTokens(search))
    .filter((segment) => segment.match)
    .map((segment) => segment.text);

describe('order', () => {
  it('sorts connections by name ignoring case and accents, a missing name as empty', () => {
    const list = [conn('1', 'zeta'), conn('2', 'Émile'), conn('3', 'alpha'), conn('4', ''), conn('5', 'Beta')];
    expect(sortConnections(list).map((c) => c.name)).toEqual(['', 'alpha', 'Beta', 'Émile', 'zeta']);
  });

  it('sorts database names the same way and leaves the input alone', () => {
    const names = ['orders', 'Audit', 'ápple', 'beta'];
    expect(sortNames(names)).toEqual(['ápple', 'Audit', 'beta', 'orders']);
    expect(names[0]).toBe('orders');
  });
});

describe('filter tokens', () => {
  it.each([
    ['', []],
    ['   ', []],
    [' Prod  ORD ', ['prod', 'ord']],
    ['a\tb\nc', ['a', 'b', 'c']],
  ])('%j gives %j', (search, tokens) => {
    expect(filterTokens(search)).toEqual(tokens);
  });
});

describe('tree with a filter', () => {
  const prod = conn('1', 'prod-eu', { host: 'db.eu.example', user: 'admin' });
  const staging = conn('2', 'staging', { host: '10.0.0.5', user: 'deploy' });
  const databases = {
    '1': ['orders', 'users', 'order_audit', 'billing'],
    '2': ['orders_copy', 'scratch'],
  };

  it('shows prod-eu expanded with only the databases containing ord for "prod ord"', () => {
    const view = buildConnectionTree(input({ connections: [prod, staging], databases, search: 'prod ord' }));
    expect(view.nodes).toHaveLength(1);
    expect(view.nodes[0]).toMatchObject({
      connection: { id: '1' },
      expanded: true,
      children: { kind: 'databases', names: ['order_audit', 'orders'] },
    });
    expect(marks('prod-eu', 'prod ord')).toEqual(['prod']);
    expect(marks('order_audit', 'prod ord')).toEqual(['ord']);
  });

  it('finds a database known only from the recent list', () => {
    const recentOnly = conn('3', 'archive', { recentDatabases: { legacy_orders: 1700000000000 } });
    const view = buildConnectionTree(input({ connections: [prod, recentOnly], databases, search: 'legacy' }));
    expect(view.nodes.map((node) => [node.connection.id, node.children])).toEqual([
      ['3', { kind: 'databases', names: ['legacy_orders'] }],
    ]);
  });

  it.each([
    // search, shown ids, which of them are expanded
    ['', ['1', '2'], []],
    ['PROD', ['1'], []],
    ['db.eu', ['1'], []],
    ['deploy', ['2'], []],
    ['orders', ['1', '2'], ['1', '2']],
    ['scratch', ['2'], ['2']],
    ['nothing-here', [], []],
    ['staging orders', ['2'], ['2']],
  ])('%j shows %j, expanded %j', (search, shown, expandedIds) => {
    const view = buildConnectionTree(input({ connections: [staging, prod], databases, search }));
    expect(view.nodes.map((node) => node.connection.id)).toEqual(shown);
    expect(view.nodes.filter((node) => node.expanded).map((node) => node.connection.id)).toEqual(expandedIds);
  });

  it('keeps the user-expanded state when only the connection itself matches', () => {
    const view = buildConnectionTree(
      input({ connections: [prod], databases, expanded: new Set(['1']), search: 'admin' }),
    );
    expect(view.nodes[0]).toMatchObject({
      expanded: true,
      children: { kind: 'databases', names: ['billing', 'order_audit', 'orders', 'users'] },
    });
  });
});

describe('children of an expanded connection', () => {
  const a = conn('a', 'a');
  it.each<[string, Partial<TreeInput>, unknown]>([
    ['loading', { loading: new Set(['a']), databases: { a: ['x'] } }, { kind: 'loading' }],
    ['never loaded', {}, { kind: 'failed' }],
    ['loaded, sorted', { databases: { a: ['b', 'A'] } }, { kind: 'databases', names: ['A', 'b'] }],
    ['loaded empty', { databases: { a: [] } }, { kind: 'empty' }],
  ])('%s', (_label, partial, children) => {
    const view = buildConnectionTree(input({ connections: [a], expanded: new Set(['a']), ...partial }));
    expect(view.nodes[0]?.children).toEqual(children);
  });

  it('a collapsed connection has no children', () => {
    const view = buildConnectionTree(input({ connections: [a], databases: { a: ['x'] } }));
    expect(view.nodes[0]).toMatchObject({ expanded: false, children: null });
  });
});

describe('highlighting', () => {
  it.each<[string, string, string[]]>([
    ['prod-eu', '', []],
    ['Orders', 'ord', ['Ord']],
    ['order_orders', 'ord', ['ord', 'ord']],
    ['prod-eu', 'eu prod', ['prod', 'eu']],
    ['production', 'prod production', ['production']],
    ['aaa', 'aa', ['aaa']],
    ['İstanbul', 'stan', ['stan']],
  ])('%j with %j marks %j', (text, search, marked) => {
    expect(marks(text, search)).toEqual(marked);
  });

  it('keeps every character in order', () => {
    const text = 'Order_Audit';
    expect(
      highlightSegments(text, ['audit', 'or'])
        .map((segment) => segment.text)
        .join(''),
    ).toBe(text);
  });
});
