import { describe, expect, it } from 'vitest';
import { nextConsoleName, withSqlExtension } from './consoleNaming.ts';
import type { WorkspaceTabType } from './workspaceTab.ts';

const tabs = (...entries: [WorkspaceTabType, string][]) => entries.map(([type, name]) => ({ type, name }));

describe('nextConsoleName', () => {
  it.each([
    ['no tabs', tabs(), 'Untitled-1.sql'],
    ['gaps count from the highest', tabs(['script', 'Untitled-1.sql'], ['script', 'Untitled-3.sql'], ['script', 'Query.sql']), 'Untitled-4.sql'],
    ['names without the extension and in another case', tabs(['script', 'untitled-7'], ['script', 'UNTITLED-2.SQL']), 'Untitled-8.sql'],
    ['table tabs do not count', tabs(['table', 'Untitled-9'], ['ddl', 'Untitled-5.sql']), 'Untitled-1.sql'],
    ['only exact Untitled-n names count', tabs(['script', 'Untitled-2 copy.sql'], ['script', 'MyUntitled-6.sql'], ['script', 'Untitled-.sql']), 'Untitled-1.sql'],
  ])('%s', (_name, open, expected) => {
    expect(nextConsoleName(open)).toBe(expected);
  });
});

describe('withSqlExtension', () => {
  it.each([
    ['report', 'report.sql'],
    ['report.sql', 'report.sql'],
    ['REPORT.SQL', 'REPORT.SQL'],
    ['report.sql.txt', 'report.sql.txt.sql'],
  ])('%s → %s', (name, expected) => {
    expect(withSqlExtension(name)).toBe(expected);
  });
});
