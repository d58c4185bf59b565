import { describe, expect, it } from 'vitest';
import { sealLineComment, trailingLineCommentStart } from './index.ts';

describe('joining user text with generated text', () => {
  it.each<[string, number]>([
    ['id > 0 -- note', 7],
    ['id > 0 # note  ', 7],
    ['id > 5--1', -1],
    ["name = '-- x'", -1],
    ['a -- x\nb', -1],
    ['a /* x */', -1],
    ['', -1],
  ])('finds the line comment ending %j', (text, start) => expect(trailingLineCommentStart(text)).toBe(start));

  it.each<[string, string]>([
    ['id > 0 -- note', 'id > 0 /* note */'],
    ['id > 0 #note', 'id > 0 /* note */'],
    ['a = 1 -- x */ y', 'a = 1 /* x * / y */'],
    ['a = 1 --', 'a = 1 /* */'],
    ['id > 5--1', 'id > 5--1'],
    ["name = '# x'", "name = '# x'"],
  ])('seals %j', (text, sealed) => expect(sealLineComment(text)).toBe(sealed));
});
