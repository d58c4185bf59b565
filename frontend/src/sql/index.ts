// The one reading of SQL text: comments, quotes and executable comments as the server reads
// them, the statement splitter (the mariadb client's rules), quoting and literals.
export type { SqlToken, TokenKind } from './lexer.ts';
export { SqlLexer, tokenize } from './lexer.ts';
export type { HardSplit, ScriptStatement, SoftCandidate, SoftStatement } from './splitter.ts';
export { RECENT_MATCHED, RECENT_THEN, RECENT_WHEN, scanHardStatements, splitScript } from './splitter.ts';
export { LF, SEMICOLON, SPACE, isBlank, trimBlanks } from './chars.ts';
export * from './quoting.ts';
export { sealLineComment, trailingLineCommentStart } from './textEdits.ts';
