// The one rule for SQL the product writes for the user: backticked identifiers with inner
// backticks doubled, NULL for null, numbers as written, everything else single-quoted.
// Inside quotes a backslash is doubled as well: with the server's default SQL mode a lone
// backslash escapes the next character, so a value ending in one could close the literal.

export function quoteIdentifier(name: string): string {
  return '`' + name.replaceAll('`', '``') + '`';
}

/** `db`.`table`, each part quoted on its own; just the table when the database is empty. */
export function quoteTableName(database: string, table: string): string {
  return database ? `${quoteIdentifier(database)}.${quoteIdentifier(table)}` : quoteIdentifier(table);
}

const STRING_ESCAPES: Record<string, string> = { "'": "''", '\\': '\\\\', '\0': '\\0', '\x1a': '\\Z' };

export function quoteString(text: string): string {
  // NUL and Ctrl-Z are written as escapes so that clipboards and Windows consoles keep them.
  // eslint-disable-next-line no-control-regex -- NUL and Ctrl-Z are exactly what this escapes
  return "'" + text.replace(/['\\\0\x1a]/g, (char) => STRING_ESCAPES[char] ?? char) + "'";
}

/** A value as a SQL literal: NULL, a number as written, or a quoted text. */
export function valueLiteral(value: unknown): string {
  if (value === null || value === undefined) return 'NULL';
  if (typeof value === 'number') return Number.isFinite(value) ? String(value) : quoteString(String(value));
  if (typeof value === 'bigint') return value.toString();
  if (typeof value === 'boolean') return value ? '1' : '0';
  return quoteString(typeof value === 'string' ? value : JSON.stringify(value));
}
