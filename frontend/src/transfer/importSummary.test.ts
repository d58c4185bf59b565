import { beforeAll, describe, expect, it } from 'vitest';
import { initI18n } from '../i18n/index.ts';
import type { DatabaseImportResult } from '../bridge/generated/contract.ts';
import { importSummary, statementList } from './importSummary.ts';

const result = (leaving: number): DatabaseImportResult => ({
  statementsExecuted: 1200,
  statementsTotal: 1200 + leaving,
  cancelled: false,
  confirmationNeeded: false,
  workspaceDatabase: 'shop_copy',
  otherDatabase: leaving > 0 ? 'shop' : '',
  leaving: Array.from({ length: leaving }, (_, index) => ({ number: index + 1, line: index * 2 + 1, text: `USE \`db${index}\`` })),
});

beforeAll(async () => {
  await initI18n('en');
});

describe('import summary', () => {
  it('says what ran, and names the skipped statements by line', () => {
    expect(importSummary(result(0))).toBe('Executed 1,200 SQL statements.');
    expect(importSummary(result(2))).toBe(
      'Executed 1,200 SQL statements.\nSkipped 2 statements that leave the database shop_copy:\nline 1: USE `db0`\nline 3: USE `db1`',
    );
  });

  it('lists at most five statements', () => {
    const list = statementList(result(7).leaving);
    expect(list.split('\n')).toHaveLength(6);
    expect(list.endsWith('\n…')).toBe(true);
  });
});
