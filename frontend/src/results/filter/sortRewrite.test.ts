import { describe, expect, it } from 'vitest';
import { rewriteSort } from './sortRewrite.ts';

describe('sorting rewrites the ORDER BY', () => {
  it.each<[string, string, 'asc' | 'desc' | null, string, string, string]>([
    ['a = 1 ORDER BY id DESC, name ASC', 'name', 'asc', 'a = 1 ORDER BY `name` ASC, id DESC', 'name', 'asc'],
    ['a = 1 ORDER BY id DESC', 'id', null, 'a = 1', '', ''],
    ['a = 1 ORDER BY `ID` DESC, name', 'id', null, 'a = 1 ORDER BY name', '', ''],
    ['', 'id', 'desc', 'ORDER BY `id` DESC', 'id', 'desc'],
    ['b > 2', 'we`ird', 'asc', 'b > 2 ORDER BY `we``ird` ASC', 'we`ird', 'asc'],
    ['ORDER BY LENGTH(x), name desc', 'name', 'asc', 'ORDER BY `name` ASC, LENGTH(x)', 'name', 'asc'],
    ['x = 1 ORDER BY a, b DESC', 'a', null, 'x = 1 ORDER BY b DESC', 'b', 'desc'],
    // "5--1" is arithmetic: the ORDER BY after it is the one the header rewrites.
    ['id > 5--1 ORDER BY name', 'id', 'desc', 'id > 5--1 ORDER BY `id` DESC, name', 'id', 'desc'],
    ['id > 0 -- note', 'id', 'asc', 'id > 0 /* note */ ORDER BY `id` ASC', 'id', 'asc'],
    ['a = 1 ORDER BY x -- note', 'x', 'desc', 'a = 1 ORDER BY `x` DESC', 'x', 'desc'],
    ['status = 1 # ORDER BY id', 'name', 'asc', 'status = 1 /* ORDER BY id */ ORDER BY `name` ASC', 'name', 'asc'],
  ])('%j by %s %s', (filter, column, direction, next, sortColumn, sortDirection) =>
    expect(rewriteSort(filter, column, direction)).toStrictEqual({ filter: next, sortColumn, sortDirection }));
});
