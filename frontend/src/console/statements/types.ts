/** One statement found in a text; offsets are string indices, `to` exclusive. */
export interface StatementRange {
  /** Where the caret still counts as "at" this statement: just after the previous separator. */
  hitFrom: number;
  /** First character of the statement (not a blank or a comment). */
  from: number;
  /** End of its last significant character. */
  to: number;
  sql: string;
}

export interface StatementChoice {
  kind: 'cursor' | 'all';
  sql: string;
  from: number;
  to: number;
}
