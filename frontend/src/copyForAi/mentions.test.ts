import { describe, expect, it } from 'vitest';
import { activeMention, cleanPrompt, insertMention, mentionCandidates, mentionedTables, removeMention } from './mentions.ts';

const TABLES = ['orders', 'order_items', 'users', 'Ordinal', '用户'];

describe('activeMention', () => {
  it.each([
    ['@ord', 4, { start: 0, query: 'ord' }],
    ['join @', 6, { start: 5, query: '' }],
    ['me@ex', 5, null],
    ['a_@x', 4, null],
    ['@orders by', 10, null],
    ['@ord@x', 6, null],
    ['@ord @x', 7, { start: 5, query: 'x' }],
    ['(@us', 4, { start: 1, query: 'us' }],
    ['@用户', 3, { start: 0, query: '用户' }],
    ['no mention', 10, null],
    ['@orders and more', 4, { start: 0, query: 'ord' }],
  ])('%j with the caret at %i', (text, caret, expected) => {
    expect(activeMention(text, caret)).toEqual(expected);
  });
});

describe('mentionedTables', () => {
  it.each([
    ['join @users and @orders, then @users again', ['users', 'orders']],
    ['@orders_x is not orders', []],
    ['@missing @order_items', ['order_items']],
    ['统计 @用户 的数量', ['用户']],
    ['mail me@orders', ['orders']],
    ['', []],
  ])('%j', (text, expected) => {
    expect(mentionedTables(text, TABLES)).toEqual(expected);
  });
});

describe('mentionCandidates', () => {
  it.each([
    ['ord', [], ['orders', 'order_items', 'Ordinal']],
    ['ORD', ['orders'], ['order_items', 'Ordinal']],
    ['orders', ['orders'], ['orders']],
    ['', ['users'], ['orders', 'order_items', 'Ordinal', '用户']],
    ['zzz', [], []],
  ])('query %j with %j selected', (query, selected, expected) => {
    expect(mentionCandidates(query, TABLES, selected)).toEqual(expected);
  });
});

describe('insertMention', () => {
  it.each([
    ['replaces the mention being typed', 'sum @ord by day', 8, 'orders', { text: 'sum @orders  by day', caret: 12 }],
    ['appends after one space, dropping trailing white space', 'count rows  \n', 13, 'users', { text: 'count rows @users ', caret: 18 }],
    ['appends to an empty prompt', '', 0, 'users', { text: '@users ', caret: 7 }],
    ['keeps a prompt that mentions the table', 'from @users x', 13, 'users', { text: 'from @users x', caret: 13 }],
  ])('%s', (_name, text, caret, table, expected) => {
    expect(insertMention(text, caret, table, TABLES)).toEqual(expected);
  });
});

describe('removeMention', () => {
  it.each([
    ['join @orders and @users', 'orders', 'join and @users'],
    ['@orders first', 'orders', 'first'],
    ['@orders_x stays, @orders goes', 'orders', '@orders_x stays, goes'],
    ['a @users\n\nb @users', 'users', 'a b'],
  ])('%j without %s', (text, table, expected) => {
    expect(removeMention(text, table)).toBe(expected);
  });
});

describe('cleanPrompt', () => {
  it.each([
    ['count @orders per day', 'count orders per day'],
    ['  @nope  and\t@users  ', '@nope and users'],
    ['a\n\n\n\nb', 'a\n\nb'],
    ['@orders_x only', '@orders_x only'],
  ])('%j', (text, expected) => {
    expect(cleanPrompt(text, TABLES)).toBe(expected);
  });
});
