// The row data dialog's JSON text; exact decimals stay unquoted so no precision is lost.

const EXACT_NUMERIC_TYPE = /^(DECIMAL|NUMERIC|FLOAT|DOUBLE|REAL)\b/i;
const JSON_NUMBER = /^-?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?$/;

function valueJson(value: unknown, type: string | undefined): string {
  if (typeof value === 'string' && type && EXACT_NUMERIC_TYPE.test(type) && JSON_NUMBER.test(value)) return value;
  let text: string | undefined;
  try {
    text = JSON.stringify(value === undefined ? null : value, null, 2);
  } catch {
    text = undefined;
  }
  return (text ?? JSON.stringify(String(value))).replaceAll('\n', '\n  ');
}

export function rowDataText(entries: readonly (readonly [string, unknown])[], columnTypes: Readonly<Record<string, string>>): string {
  if (entries.length === 0) return '{}';
  const lines = entries.map(([name, value]) => `  ${JSON.stringify(name)}: ${valueJson(value, columnTypes[name])}`);
  return `{\n${lines.join(',\n')}\n}`;
}
