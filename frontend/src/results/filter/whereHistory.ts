// Remembered WHERE conditions, grouped per table: at most 12, newest first, no two equal
// when letter case is ignored.

import type { WhereFilterHistoryRecord } from '../../bridge/records.ts';

export const WHERE_HISTORY_LIMIT = 12;

export type WhereHistoryMap = Record<string, string[]>;

export function historyKey(database: string, table: string): string {
  return `${database}.${table}`;
}

function sameCondition(a: string, b: string): boolean {
  return a.toLowerCase() === b.toLowerCase();
}

export function groupWhereHistory(records: readonly WhereFilterHistoryRecord[]): WhereHistoryMap {
  const grouped: WhereHistoryMap = {};
  for (const record of records) {
    const database = record.databaseName.trim();
    const table = record.tableName.trim();
    const condition = record.conditionText.trim();
    if (!database || !table || !condition) continue;
    const list = (grouped[historyKey(database, table)] ??= []);
    if (list.length >= WHERE_HISTORY_LIMIT || list.some((entry) => sameCondition(entry, condition))) continue;
    list.push(condition);
  }
  return grouped;
}

export function withCondition(history: WhereHistoryMap, key: string, condition: string): WhereHistoryMap {
  const trimmed = condition.trim();
  if (!trimmed) return history;
  const rest = (history[key] ?? []).filter((entry) => !sameCondition(entry, trimmed));
  return { ...history, [key]: [trimmed, ...rest].slice(0, WHERE_HISTORY_LIMIT) };
}

export function withoutCondition(history: WhereHistoryMap, key: string, condition: string): WhereHistoryMap {
  const trimmed = condition.trim();
  const rest = (history[key] ?? []).filter((entry) => !sameCondition(entry, trimmed));
  const { [key]: _dropped, ...others } = history;
  return rest.length > 0 ? { ...others, [key]: rest } : others;
}
