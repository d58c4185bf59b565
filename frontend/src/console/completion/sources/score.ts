// Fuzzy match score of a candidate against the typed word; -1 means no match.

const ALNUM = /[\p{L}\p{N}]/u;
const UPPER = /\p{Lu}/u;
const LOWER_OR_DIGIT = /[\p{Ll}\p{N}]/u;

/** Words of a name: camelCase humps and runs between non-alphanumerics, lower-cased. */
export function splitWords(text: string): string[] {
  return text
    .replace(/([\p{Ll}\p{N}])(\p{Lu})/gu, '$1 $2')
    .toLowerCase()
    .split(/[^\p{L}\p{N}]+/u)
    .filter(Boolean);
}

function isWordStart(text: string, index: number): boolean {
  if (index === 0) return true;
  const previous = text[index - 1]!;
  if (!ALNUM.test(previous)) return true;
  return UPPER.test(text[index]!) && LOWER_OR_DIGIT.test(previous);
}

/** A candidate read once, for lists scored again at every request (e.g. 20,000 tables). */
export interface PreparedName {
  readonly text: string;
  readonly lower: string;
  /** First letters of its words, worked out when first needed. */
  initials?: string;
}

export function prepareName(text: string): PreparedName {
  return { text, lower: text.toLowerCase() };
}

export function matchScore(candidate: string, typed: string): number {
  return preparedScore(prepareName(candidate), typed);
}

export function preparedScore(name: PreparedName, typed: string): number {
  if (typed === '') return 1;
  const candidate = name.text;
  const c = name.lower;
  const q = typed.toLowerCase();
  const length = candidate.length;
  if (c === q) return 3000 - length;
  if (c.startsWith(q)) return 2000 - length;
  const initials = (name.initials ??= splitWords(candidate)
    .map((word) => word[0])
    .join(''));
  if (initials.startsWith(q)) return 2400 + (initials === q ? 400 : 0) - length;
  const at = c.indexOf(q);
  if (at !== -1) return 900 + (isWordStart(candidate, at) ? 400 : Math.max(0, 180 - 12 * at)) - length;
  let position = 0;
  let first = -1;
  let last = -1;
  let bonus = 0;
  let gaps = 0;
  for (const char of q) {
    const found = c.indexOf(char, position);
    if (found === -1) return -1;
    if (first === -1) first = found;
    else gaps += found - last - 1;
    if (isWordStart(candidate, found)) bonus += 40;
    last = found;
    position = found + 1;
  }
  const u = Math.max(0, 700 - 35 * first) + bonus;
  if (gaps >= q.length) return 400 + 0.3 * u - 20 * gaps - length;
  return 1200 + u - 10 * gaps - length;
}

export function matches(candidate: string, typed: string): boolean {
  return typed === '' || matchScore(candidate, typed) >= 0;
}
