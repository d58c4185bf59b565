import { SqlLexer } from './lexer.ts';

// Joining a user's SQL text with generated text: a line comment at its end would swallow
// whatever follows on the same line, and a WHERE field holds one line only.

/** Start of the line comment that ends `text` (trailing blanks aside), or -1 when it ends otherwise. */
export function trailingLineCommentStart(text: string): number {
  const lexer = new SqlLexer(text, 0, true);
  let start = -1;
  // A block comment starts with "/"; every other comment token is a line comment.
  while (lexer.next()) start = lexer.kind === 'comment' && text.charCodeAt(lexer.start) !== 47 ? lexer.start : -1;
  return start;
}

/**
 * The text with a line comment at its end rewritten as a block comment of the same words, so
 * that text joined after it on the same line stays code: "id > 0 -- note" becomes
 * "id > 0 /* note *\/".
 */
export function sealLineComment(text: string): string {
  const trimmed = text.trimEnd();
  const start = trailingLineCommentStart(trimmed);
  if (start < 0) return text;
  const body = trimmed.slice(start + (trimmed.charCodeAt(start) === 35 ? 1 : 2)).trim().replaceAll('*/', '* /');
  return `${trimmed.slice(0, start)}/* ${body}${body === '' ? '' : ' '}*/`;
}
