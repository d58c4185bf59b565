// Texts of an import's end: what ran, and which statements were skipped because they would have
// left the workspace's database.

import type { DatabaseImportResult, ImportStatementRef } from '../bridge/generated/contract.ts';
import { formatCount, tr } from './translate.ts';

const LISTED = 5;

/** One line per statement ("line 3: USE `shop`"), at most a few, then "…". */
export function statementList(statements: readonly ImportStatementRef[]): string {
  const shown = statements.slice(0, LISTED).map((item) => tr('workspace.dialog.importStatementRef', { line: formatCount(item.line), text: item.text }));
  if (statements.length > LISTED) shown.push('…');
  return shown.join('\n');
}

export function importSummary(result: DatabaseImportResult): string {
  const done = tr('workspace.dialog.importCompleteMessage', { count: formatCount(result.statementsExecuted) });
  if (result.leaving.length === 0) return done;
  const skipped = tr('workspace.dialog.importSkipped', {
    count: formatCount(result.leaving.length),
    database: result.workspaceDatabase,
    list: statementList(result.leaving),
  });
  return `${done}\n${skipped}`;
}
