// The background syntax check: at most one diagnostic, placed where the parser gave up and
// kept inside the document. Runs inside the parser worker; the parser is passed in.

export const SYNTAX_CHECK_MAX_LENGTH = 200_000;

export interface ParserError {
  /** 1-based. */
  startLine: number;
  /** 1-based. */
  startColumn: number;
  endLine?: number;
  /** 1-based, one past the last character. */
  endColumn?: number;
  message?: string;
}

export interface SyntaxDiagnostic {
  from: number;
  to: number;
  severity: 'error';
  /** The parser's message; empty when it gave none (the editor shows its own text then). */
  message: string;
}

export type Validate = (text: string) => readonly ParserError[];

export function shouldCheckSyntax(text: string): boolean {
  return text.length <= SYNTAX_CHECK_MAX_LENGTH && text.trim() !== '';
}

function lineStarts(text: string): number[] {
  const starts = [0];
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) starts.push(at + 1);
  return starts;
}

function offsetOf(starts: number[], line: number, column: number): number {
  const lineStart = starts[Math.min(Math.max(line, 1), starts.length) - 1] ?? 0;
  return lineStart + Math.max(column, 1) - 1;
}

/** The diagnostic for a parser error, clamped into a document of `length` characters (length > 0). */
export function placeDiagnostic(text: string, error: ParserError): SyntaxDiagnostic {
  const starts = lineStarts(text);
  const length = text.length;
  let from = offsetOf(starts, error.startLine, error.startColumn);
  let to =
    error.endColumn === undefined ? from + 1 : offsetOf(starts, error.endLine ?? error.startLine, error.endColumn);
  from = Math.max(0, from);
  if (from >= length) from = length - 1;
  to = Math.min(Math.max(to, from + 1), length);
  return { from, to, severity: 'error', message: error.message?.trim() ?? '' };
}

export function checkSyntax(text: string, validate: Validate): SyntaxDiagnostic[] {
  if (!shouldCheckSyntax(text)) return [];
  const first = validate(text)[0];
  return first ? [placeDiagnostic(text, first)] : [];
}
