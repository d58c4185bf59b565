// The messages of the one parser worker: completion analysis and the background syntax check
// share it, so the MySQL grammar is loaded into one worker only.

import type { SyntaxDiagnostic } from '../../commands/syntaxCheck.ts';
import type { CompletionAnalysis } from '../analysis/types.ts';

export type ParserQuestion = { kind: 'completion'; sql: string; cursor: number } | { kind: 'syntax'; text: string };

export type ParserRequest = ParserQuestion & { id: number };

export interface ParserResponse {
  id: number;
  analysis?: CompletionAnalysis | null;
  diagnostics?: SyntaxDiagnostic[];
}
