// Text forms of a display value: what the canvas draws, what the table shows, what gets copied.

export const CANVAS_TEXT_LIMIT = 8192;
export const DOM_TEXT_LIMIT = 250;

function jsonText(value: unknown): string {
  try {
    const text = JSON.stringify(value);
    return text === undefined ? String(value) : text;
  } catch {
    return String(value);
  }
}

/** Plain text of a value: structured values as JSON; null stays null. */
export function valueText(value: unknown): string | null {
  if (value === null || value === undefined) return null;
  if (typeof value === 'string') return value;
  if (typeof value === 'boolean') return value ? 'true' : 'false';
  if (typeof value === 'object') return jsonText(value);
  return String(value);
}

/** The copy form: null as empty text. */
export function copyText(value: unknown): string {
  return valueText(value) ?? '';
}

/** What the canvas draws: the first line only, capped before text fitting. */
export function canvasCellText(value: unknown): { text: string; isNull: boolean } {
  const text = valueText(value);
  if (text === null) return { text: 'NULL', isNull: true };
  let capped = text.length > CANVAS_TEXT_LIMIT ? `${text.slice(0, CANVAS_TEXT_LIMIT)}...` : text;
  const lineEnd = capped.search(/[\r\n]/);
  if (lineEnd >= 0) capped = capped.slice(0, lineEnd);
  return { text: capped, isNull: false };
}

export function domCellText(value: unknown): { text: string; isNull: boolean } {
  const text = valueText(value);
  if (text === null) return { text: 'NULL', isNull: true };
  return { text: text.length > DOM_TEXT_LIMIT ? `${text.slice(0, DOM_TEXT_LIMIT)}...` : text, isNull: false };
}
