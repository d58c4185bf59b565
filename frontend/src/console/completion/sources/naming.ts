// Naming rules: singular forms of table names and generated table aliases.

import { splitWords } from './score.ts';

export function singular(name: string): string {
  const n = name.toLowerCase();
  if (n.endsWith('ies')) return n.slice(0, -3) + 'y';
  if (n.endsWith('ives')) return n.slice(0, -4) + 'f';
  if (n.endsWith('ves')) {
    const stem = n.slice(0, -3);
    return stem.endsWith('el') || stem.endsWith('lf') ? stem + 'fe' : stem + 'f';
  }
  if (n.endsWith('ses')) {
    const stem = n.slice(0, -2);
    if (/(s|x|z|ch|sh)$/.test(stem)) return stem;
  }
  if (n.endsWith('xes') || n.endsWith('ches') || n.endsWith('shes')) return n.slice(0, -2);
  if (n.endsWith('ices')) {
    const stem = n.slice(0, -4);
    if (stem === 'ind') return 'index';
    if (stem === 'append') return 'appendix';
    return stem + 'ex';
  }
  if (n.endsWith('men')) return n + 'um';
  if (n === 'children') return 'child';
  if (n === 'people') return 'person';
  if (n === 'data') return n;
  if (n.endsWith('s') && !n.endsWith('ss')) return n.slice(0, -1);
  return n;
}

export const RESERVED_ALIASES = new Set(
  (
    'all alter and any as asc begin between by case check commit constraint create cross default delete desc distinct drop ' +
    'else end except exists for foreign from full grant group having in index inner insert intersect into is join left like ' +
    'limit natural not null offset on or order outer primary references right rollback select set table then to truncate ' +
    'union unique update values view when where with'
  ).split(' '),
);

const CONSONANT = /[bcdfghjklmnpqrstvwxz]/;

function aliasCandidates(table: string): string[] {
  const words = splitWords(table);
  const out: string[] = [];
  if (words.length > 1) {
    const initials = words.map((word) => word[0]).join('');
    if (initials.length >= 2) out.push(initials.slice(0, 2));
    if (initials.length >= 3) out.push(initials.slice(0, 3));
    const first = words[0]!;
    if (first.length >= 2) out.push(first.slice(0, 2));
    if (first.length >= 3) out.push(first.slice(0, 3));
    return out;
  }
  const word = (words[0] ?? '').replace(/[^\p{L}\p{N}]/gu, '');
  if (!word) return out;
  if (word.length <= 3) out.push(word);
  const consonants = [...word.slice(1)].filter((char) => CONSONANT.test(char));
  if (consonants.length >= 1) out.push(word[0] + consonants[0]!);
  if (word.length >= 2) out.push(word.slice(0, 2));
  if (consonants.length >= 2) out.push(word[0] + consonants[0]! + consonants[1]!);
  if (word.length >= 3) out.push(word.slice(0, 3));
  return out;
}

export function generatedAlias(table: string, used: ReadonlySet<string>): string {
  const candidates = aliasCandidates(table);
  const free = (name: string) => !used.has(name.toLowerCase()) && !RESERVED_ALIASES.has(name.toLowerCase());
  const chosen = candidates.find(free);
  if (chosen) return chosen;
  const base = candidates[0] ?? 'tb';
  for (let n = 2; n <= 99; n += 1) if (free(base + n)) return base + n;
  return base + 99;
}

/** Coarse type class used to decide whether two columns can be joined. */
export function typeClass(type: string): string {
  const t = type.toLowerCase();
  const has = (words: string[]) => words.some((word) => new RegExp(`\\b${word}\\b`).test(t));
  if (has(['uuid', 'uniqueidentifier'])) return 'uuid';
  if (has(['bigint', 'int8', 'integer', 'int', 'int4', 'smallint', 'int2', 'tinyint', 'serial', 'bigserial', 'number', 'numeric', 'decimal']))
    return 'number';
  if (has(['char', 'text', 'clob', 'string', 'varchar', 'nvarchar', 'nchar'])) return 'text';
  if (has(['bool', 'boolean', 'bit'])) return 'boolean';
  if (has(['date', 'time', 'timestamp', 'datetime'])) return 'temporal';
  return t.replace(/\(.*?\)/g, '').trim();
}

export function compatibleTypes(a: string | undefined, b: string | undefined): boolean {
  if (!a || !b) return true;
  return typeClass(a) === typeClass(b);
}
