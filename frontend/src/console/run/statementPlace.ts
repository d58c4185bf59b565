// Where a console's statement stands: its tab name, its line in the editor, the line a server
// error names, and where a run's text sits in the editor.

const LABEL_LENGTH = 32;

/** A result tab's name: the statement's first words, blanks folded, cut with an ellipsis. */
export function statementLabel(sql: string): string {
  const folded = sql.replace(/\s+/g, ' ').trim();
  return folded.length <= LABEL_LENGTH ? folded : `${folded.slice(0, LABEL_LENGTH - 1).trimEnd()}\u2026`;
}

/** The 1-based line of `offset` in `text`. */
export function lineAt(text: string, offset: number): number {
  let line = 1;
  const end = Math.min(Math.max(0, offset), text.length);
  for (let i = 0; i < end; i += 1) if (text.charCodeAt(i) === 10) line += 1;
  return line;
}

/**
 * The editor line a server error points at: "… at line N" counts from the statement's first
 * line (the server numbers the statement it got); without one, the statement's own line.
 */
export function errorLine(message: string, statementLine: number): number {
  const match = /\bat line (\d+)\s*$/.exec(message);
  if (!match) return statementLine;
  return statementLine + Math.max(1, Number(match[1])) - 1;
}

/**
 * Where `text` stands in the editor's `doc`: the occurrence around `near` (the caret), else the
 * first one; undefined when the editor does not hold it.
 */
export function locateRunText(doc: string, text: string, near: number): number | undefined {
  if (!text) return undefined;
  let first: number | undefined;
  for (let at = doc.indexOf(text); at >= 0; at = doc.indexOf(text, at + 1)) {
    first ??= at;
    if (at <= near && near <= at + text.length) return at;
    if (at > near) break;
  }
  return first;
}
