// Words the splitter reacts to, looked up straight from the text without copying it: a
// large script holds millions of words and almost none of them matter.

export const STATEMENT_KEYWORDS: ReadonlySet<string> = new Set([
  'SELECT', 'WITH', 'CREATE', 'ALTER', 'DROP', 'INSERT', 'UPDATE', 'DELETE', 'MERGE', 'REPLACE',
  'TRUNCATE', 'GRANT', 'REVOKE', 'COMMENT', 'EXPLAIN', 'SHOW', 'DESCRIBE', 'DESC', 'USE', 'SET',
  'CALL', 'EXEC', 'EXECUTE', 'BEGIN', 'COMMIT', 'ROLLBACK', 'DECLARE', 'ANALYZE', 'VACUUM',
  'PRAGMA', 'REFRESH', 'COPY', 'HANDLER', 'LOAD', 'OPTIMIZE', 'REPAIR',
]);

const OTHER_WORDS = [
  'UNION', 'INTERSECT', 'EXCEPT', 'MINUS', 'ALL', 'DISTINCT',
  'PROCEDURE', 'FUNCTION', 'TRIGGER', 'EVENT',
  'DATABASE', 'INDEX', 'LOGFILE', 'ROLE', 'SCHEMA', 'SERVER', 'SPATIAL', 'TABLE', 'TEMPORARY',
  'UNIQUE', 'USER', 'VIEW',
  'END', 'CASE', 'IF', 'LOOP', 'REPEAT', 'WHILE',
  'THEN', 'WHEN', 'MATCHED', 'PARTITION', 'ON', 'ADD', 'MODIFY', 'RENAME',
];

/** Stands for any word that is not a keyword. */
export const OTHER_WORD = '';

function hash(text: string, from: number, to: number): number {
  let h = to - from;
  // "| 0x20" folds ASCII upper case onto lower case; the final compare settles collisions.
  for (let k = from; k < to; k++) h = (Math.imul(h, 31) + (text.charCodeAt(k) | 0x20)) | 0;
  return h;
}

const table = new Map<number, string[]>();
let longest = 0;
for (const word of [...STATEMENT_KEYWORDS, ...OTHER_WORDS]) {
  const h = hash(word, 0, word.length);
  const list = table.get(h);
  if (list) list.push(word);
  else table.set(h, [word]);
  longest = Math.max(longest, word.length);
}

function equalsUpper(text: string, from: number, word: string): boolean {
  for (let k = 0; k < word.length; k++) {
    let c = text.charCodeAt(from + k);
    if (c >= 97 && c <= 122) c -= 32;
    if (c !== word.charCodeAt(k)) return false;
  }
  return true;
}

/** The keyword spelt by text[from, to) in any case, or OTHER_WORD. */
export function keywordAt(text: string, from: number, to: number): string {
  const length = to - from;
  if (length < 2 || length > longest) return OTHER_WORD;
  const list = table.get(hash(text, from, to));
  if (list === undefined) return OTHER_WORD;
  for (const word of list) if (word.length === length && equalsUpper(text, from, word)) return word;
  return OTHER_WORD;
}
