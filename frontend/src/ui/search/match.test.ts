import { describe, expect, it } from 'vitest';
import { highlightParts, matchScore, rankMatches, searchTokens } from './match.ts';

describe('searchTokens', () => {
  it.each([
    ['  Ord  Items ', ['ord', 'items']],
    ['', []],
    ['   ', []],
    ['o r', ['o', 'r']],
  ])('%j gives %j', (query, tokens) => {
    expect(searchTokens(query)).toStrictEqual(tokens);
  });
});

describe('matchScore', () => {
  it.each([
    ['id', ['id'], { score: 1000, position: 0 }],
    ['user_id', ['id'], { score: (2 / 7) * 1000, position: 5 }],
    ['Orders', ['or', 'ers'], { score: (2 / 6) * 1000 + (3 / 6) * 1000, position: 0 }],
    ['orders', [], { score: 0, position: -1 }],
    ['orders', ['or', 'x'], null],
  ])('%s with %j', (name, tokens, expected) => {
    expect(matchScore(name, tokens)).toStrictEqual(expected);
  });
});

describe('rankMatches', () => {
  it.each([
    ['id', ['user_id', 'id_card', 'grid', 'id', 'name'], ['id', 'grid', 'id_card', 'user_id']],
    ['ord', ['customer_orders', 'orders', 'order_items', 'ord'], ['ord', 'orders', 'order_items', 'customer_orders']],
    ['', ['b', 'a', 'c'], ['b', 'a', 'c']],
    ['zz', ['a', 'b'], []],
    // Equal score and position fall back to the name.
    ['a', ['ba', 'ca', 'aa'], ['aa', 'ba', 'ca']],
  ])('%j orders %j as %j', (query, names, expected) => {
    expect(rankMatches(names, searchTokens(query), (name) => name)).toStrictEqual(expected);
  });
});

describe('highlightParts', () => {
  it.each([
    ['Orders', ['or'], [{ text: 'Or', hit: true }, { text: 'ders', hit: false }]],
    ['order_order', ['order'], [{ text: 'order', hit: true }, { text: '_', hit: false }, { text: 'order', hit: true }]],
    ['abc', ['ab', 'abc'], [{ text: 'abc', hit: true }]],
    ['abc', [], [{ text: 'abc', hit: false }]],
  ])('%s with %j', (text, tokens, parts) => {
    expect(highlightParts(text, tokens)).toStrictEqual(parts);
  });
});
