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

const encoder = new TextEncoder();

/** Upper-case hex of a text's UTF-8 bytes. */
export function utf8Hex(text: string): string {
  let hex = '';
  for (const byte of encoder.encode(text)) hex += byte.toString(16).padStart(2, '0');
  return hex.toUpperCase();
}

/** X'…' of bytes given as hex. */
export function hexLiteral(hex: string): string {
  return `X'${hex.toUpperCase()}'`;
}

/** b'…' of a bit value given as hex (a BIT column's bytes or HEX() of it). */
export function bitLiteral(hex: string): string {
  if (hex === '') return "b''";
  let bits = '';
  for (const digit of hex) bits += parseInt(digit, 16).toString(2).padStart(4, '0');
  return `b'${bits.replace(/^0+(?=.)/, '')}'`;
}
