// Worker side of the syntax check: the MySQL grammar is large, so it lives off the UI thread
// and is loaded only when a console first asks for a check.

import { MySQL } from 'dt-sql-parser/dist/parser/mysql';
import { checkSyntax, type SyntaxDiagnostic } from './syntaxCheck.ts';

export interface SyntaxRequest {
  id: number;
  text: string;
}

export interface SyntaxReply {
  id: number;
  diagnostics: SyntaxDiagnostic[];
}

const parser = new MySQL();

// The grammar's stock error listener prints every syntax error; the editor shows them instead.
function quietly<T>(run: () => T): T {
  const print = console.error;
  console.error = () => undefined;
  try {
    return run();
  } finally {
    console.error = print;
  }
}

self.onmessage = (event: MessageEvent<SyntaxRequest>) => {
  const { id, text } = event.data;
  let diagnostics: SyntaxDiagnostic[] = [];
  try {
    diagnostics = checkSyntax(text, (input) => quietly(() => parser.validate(input)));
  } catch (error) {
    console.error('Syntax check failed', error);
  }
  const reply: SyntaxReply = { id, diagnostics };
  self.postMessage(reply);
};
