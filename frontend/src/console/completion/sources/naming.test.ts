import { describe, expect, it } from 'vitest';
import { compatibleTypes, generatedAlias, singular } from './naming.ts';
import { matchScore } from './score.ts';

describe('naming rules', () => {
  it.each([
    ['categories', 'category'],
    ['users', 'user'],
    ['Orders', 'order'],
    ['addresses', 'address'],
    ['boxes', 'box'],
    ['matches', 'match'],
    ['indices', 'index'],
    ['appendices', 'appendix'],
    ['vertices', 'vertex'],
    ['wolves', 'wolf'],
    ['children', 'child'],
    ['people', 'person'],
    ['data', 'data'],
    ['status', 'statu'],
    ['class', 'class'],
  ])('singular of %s is %s', (name, expected) => {
    expect(singular(name)).toBe(expected);
  });

  it.each([
    ['users', [], 'us'],
    ['orders', [], 'ord'],
    ['order_items', [], 'oi'],
    ['OrderItems', ['oi'], 'ord'],
    ['log', [], 'log'],
    ['users', ['us', 'usr'], 'use'],
  ])('alias for %s avoiding %j is %s', (table, used, expected) => {
    expect(generatedAlias(table, new Set(used))).toBe(expected);
  });

  it('numbers the first candidate when every candidate is taken', () => {
    expect(generatedAlias('at', new Set(['at']))).toBe('at2');
  });

  it.each([
    ['int(11)', 'bigint unsigned', true],
    ['varchar(20)', 'text', true],
    ['int', 'varchar(10)', false],
    ['datetime', 'timestamp', true],
    ['', 'int', true],
  ])('%s and %s compatible: %s', (a, b, expected) => {
    expect(compatibleTypes(a, b)).toBe(expected);
  });
});

describe('match score', () => {
  it.each([
    ['orders', 'orders', 3000 - 6],
    ['orders', 'ord', 2000 - 6],
    ['order_items', 'oi', 2400 + 400 - 11],
    ['userOrders', 'uo', 2400 + 400 - 10],
    ['my_orders', 'ord', 900 + 400 - 9],
    ['xorders', 'ord', 900 + Math.max(0, 180 - 12) - 7],
    ['anything', '', 1],
    ['orders', 'zz', -1],
  ])('%s against %s scores %d', (candidate, typed, score) => {
    expect(matchScore(candidate, typed)).toBe(score);
  });

  it('ranks a tight in-order subsequence above a scattered one', () => {
    const tight = matchScore('created_at', 'cat');
    const scattered = matchScore('created_at', 'cdt');
    expect(tight).toBe(1200 + 700 + 40 - 10 * 2 - 10);
    expect(scattered).toBeLessThan(tight);
    expect(scattered).toBeGreaterThan(-1);
  });
});
