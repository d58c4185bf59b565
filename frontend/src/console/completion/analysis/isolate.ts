// Only the caret's statement is worth parsing. The others are blanked out (line breaks kept), so
// every offset and line number stays what the editor knows while the parser's work stays small.

import { splitStatements } from '../../statements/index.ts';

export function isolateStatement(text: string, caret: number): string {
  const statements = splitStatements(text, false);
  if (statements.length <= 1) return text;
  let index = -1;
  for (let i = 0; i < statements.length; i += 1) if (statements[i]!.hitFrom <= caret) index = i;
  if (index < 0) index = 0;
  const start = statements[index]!.hitFrom;
  const end = statements[index + 1]?.hitFrom ?? text.length;
  const blank = (part: string) => part.replace(/[^\n]/g, ' ');
  return blank(text.slice(0, start)) + text.slice(start, end) + blank(text.slice(end));
}
