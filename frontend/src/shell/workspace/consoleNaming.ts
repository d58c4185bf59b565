// Names of new query consoles: "Untitled-n.sql" with n one past the highest in use.

import type { WorkspaceTab } from './workspaceTab.ts';

const UNTITLED = /^Untitled-(\d+)(\.sql)?$/i;
const SQL_SUFFIX = /\.sql$/i;

/** Any script name carries the ".sql" extension. */
export function withSqlExtension(name: string): string {
  return SQL_SUFFIX.test(name) ? name : `${name}.sql`;
}

export function nextConsoleName(tabs: readonly Pick<WorkspaceTab, 'type' | 'name'>[]): string {
  let highest = 0;
  for (const tab of tabs) {
    if (tab.type !== 'script') continue;
    const match = UNTITLED.exec(tab.name.trim());
    if (match) highest = Math.max(highest, Number(match[1]));
  }
  return `Untitled-${highest + 1}.sql`;
}
