export type { StatementChoice, StatementRange } from './types.ts';
export { splitStatements, splitStatementTexts } from './split.ts';
export { statementAtCaret, statementChoices, statementToRun } from './caret.ts';
export {
  applyRowLimit,
  buildCountQuery,
  hasTopLevelLimit,
  isSelectStatement,
  lastStatementWithoutLimit,
  normalizeRowLimit,
  stripLimit,
  stripTrailingSemicolon,
} from './rowLimit.ts';
