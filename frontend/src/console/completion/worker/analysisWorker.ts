// The parser worker: completion analysis and the syntax check, off the UI thread, each request
// answered with its own id. One worker holds the MySQL grammar for both.

import { MySQL } from 'dt-sql-parser/dist/parser/mysql';
import { checkSyntax, type SyntaxDiagnostic } from '../../commands/syntaxCheck.ts';
import { analyzeCompletion } from '../analysis/analyze.ts';
import type { CompletionAnalysis } from '../analysis/types.ts';
import type { ParserRequest, ParserResponse } from './parserMessages.ts';

interface WorkerScope {
  onmessage: ((event: MessageEvent<ParserRequest>) => void) | null;
  postMessage(message: ParserResponse): void;
}

const scope = self as unknown as WorkerScope;
let syntaxParser: MySQL | null = null;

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

scope.onmessage = (event) => {
  const request = event.data;
  if (request.kind === 'syntax') {
    let diagnostics: SyntaxDiagnostic[] = [];
    try {
      syntaxParser ??= new MySQL();
      const parser = syntaxParser;
      diagnostics = checkSyntax(request.text, (input) => quietly(() => parser.validate(input)));
    } catch (error) {
      console.error('Syntax check failed', error);
    }
    scope.postMessage({ id: request.id, diagnostics });
    return;
  }
  let analysis: CompletionAnalysis | null = null;
  try {
    analysis = analyzeCompletion(request.sql, request.cursor);
  } catch (error) {
    console.error('Completion analysis failed', error);
  }
  scope.postMessage({ id: request.id, analysis });
};
