// Where run markers go: a line where a statement begins at its start or after blanks only.

import { splitStatements } from '../statements/index.ts';

export interface RunMarker {
  /** Offset of the start of the marked line. */
  lineFrom: number;
  sql: string;
}

function isLineBlank(code: number): boolean {
  return code === 32 || code === 9;
}

export function runMarkers(text: string): RunMarker[] {
  const markers: RunMarker[] = [];
  let lastLine = -1;
  for (const range of splitStatements(text)) {
    let start = range.from;
    while (start > 0 && isLineBlank(text.charCodeAt(start - 1))) start -= 1;
    const atLineStart = start === 0 || text.charCodeAt(start - 1) === 10 || text.charCodeAt(start - 1) === 13;
    if (!atLineStart || start === lastLine) continue;
    lastLine = start;
    markers.push({ lineFrom: start, sql: range.sql });
  }
  return markers;
}
