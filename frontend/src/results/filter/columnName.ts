// Conditions the product writes into the WHERE bar name columns plainly, as a person would
// type them; a name that would not read back as that column (blanks, quotes, keywords) is
// backtick-quoted instead, so a hostile column name cannot change the condition.

import { quoteIdentifier } from '../../sql/index.ts';

const PLAIN = /^[A-Za-z_][A-Za-z0-9_$]*$/;

// Reserved words that could plausibly be column names; written plain they break the condition.
const RESERVED = new Set(
  [
    'add', 'all', 'and', 'as', 'asc', 'between', 'by', 'case', 'change', 'check', 'column', 'condition', 'create',
    'current_date', 'current_time', 'current_timestamp', 'current_user', 'database', 'default', 'delete', 'desc',
    'distinct', 'div', 'drop', 'else', 'end', 'exists', 'false', 'for', 'from', 'group', 'having', 'if', 'ignore',
    'in', 'index', 'insert', 'interval', 'into', 'is', 'join', 'key', 'keys', 'left', 'like', 'limit', 'lock',
    'match', 'mod', 'not', 'null', 'on', 'or', 'order', 'outer', 'primary', 'range', 'read', 'references',
    'regexp', 'rename', 'replace', 'right', 'rlike', 'select', 'set', 'show', 'table', 'then', 'to', 'true',
    'union', 'unique', 'update', 'usage', 'use', 'using', 'values', 'when', 'where', 'with', 'write', 'xor',
  ],
);

export function conditionColumnName(name: string): string {
  return PLAIN.test(name) && !RESERVED.has(name.toLowerCase()) ? name : quoteIdentifier(name);
}
