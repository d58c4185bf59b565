// JOIN … ON conditions offered between the tables of a join: from foreign keys first, then from
// naming habits (user_id → users.id, parent_id for self joins, created_by and the like).

import type { SourceRecord } from '../analysis/types.ts';
import { quoteIdentifier } from '../../../sql/index.ts';
import type { ColumnRecord, ForeignKeyRecord } from '../metadata/metadataCache.ts';
import { matches } from './score.ts';
import { compatibleTypes, singular } from './naming.ts';
import type { CompletionTexts } from './texts.ts';
import type { CompletionOption } from './option.ts';

export interface JoinTable {
  source: SourceRecord;
  reference: string;
  columns: ColumnRecord[];
  foreignKeys: ForeignKeyRecord[];
}

const SCOPE_NAMES = new Set(['tenant', 'tenant_id', 'account_id', 'workspace_id', 'organization_id', 'org_id']);
const AUDIT_COLUMNS = ['created_by', 'modified_by', 'owned_by'];

function quoteReference(reference: string): string {
  return reference
    .split('.')
    .map((part) => quoteIdentifier(part))
    .join('.');
}

function sameTable(key: ForeignKeyRecord, target: SourceRecord): boolean {
  if (key.ref_table.toLowerCase() !== target.name.toLowerCase()) return false;
  if (key.ref_schema && target.schema) return key.ref_schema.toLowerCase() === target.schema.toLowerCase();
  return true;
}

function foreignKeyConditions(owner: JoinTable, other: JoinTable, word: string, texts: CompletionTexts): CompletionOption[] {
  const groups = new Map<string, ForeignKeyRecord[]>();
  for (const key of owner.foreignKeys) {
    if (!sameTable(key, other.source)) continue;
    const group = `${key.name || `${key.column}->${key.ref_table}.${key.ref_column}`}|${key.ref_table.toLowerCase()}`;
    groups.set(group, [...(groups.get(group) ?? []), key]);
  }
  const out: CompletionOption[] = [];
  for (const keys of groups.values()) {
    const label = keys.map((key) => `${owner.reference}.${key.column} = ${other.reference}.${key.ref_column}`).join(' AND ');
    if (!matches(label, word)) continue;
    const apply = keys
      .map(
        (key) =>
          `${quoteReference(owner.reference)}.${quoteIdentifier(key.column)} = ${quoteReference(other.reference)}.${quoteIdentifier(key.ref_column)}`,
      )
      .join(' AND ');
    out.push({
      label,
      type: 'keyword',
      icon: 'join',
      detail: texts(keys.length > 1 ? 'completion.detail.joinCompositeForeignKey' : 'completion.detail.joinForeignKey'),
      apply,
      boost: 3200 + keys.length,
    });
  }
  return out;
}

function namingConditions(left: JoinTable, right: JoinTable, word: string, texts: CompletionTexts): CompletionOption[] {
  const lCols = new Map(left.columns.map((column) => [column.name.toLowerCase(), column]));
  const rCols = new Map(right.columns.map((column) => [column.name.toLowerCase(), column]));
  const sL = singular(left.source.name);
  const sR = singular(right.source.name);
  const seen = new Set<string>();
  const out: CompletionOption[] = [];
  const condition = (l: ColumnRecord, r: ColumnRecord) => ({
    label: `${left.reference}.${l.name} = ${right.reference}.${r.name}`,
    apply: `${quoteReference(left.reference)}.${quoteIdentifier(l.name)} = ${quoteReference(right.reference)}.${quoteIdentifier(r.name)}`,
  });
  const add = (lName: string, rName: string, boost: number) => {
    const l = lCols.get(lName);
    const r = rCols.get(rName);
    if (!l || !r || seen.has(`${lName}|${rName}`) || !compatibleTypes(l.dataType, r.dataType)) return;
    seen.add(`${lName}|${rName}`);
    const { label, apply } = condition(l, r);
    if (!matches(label, word)) return;
    out.push({ label, type: 'keyword',
      icon: 'join', detail: texts('completion.detail.join'), apply, boost });
  };
  add('id', `${sL}_id`, 2300);
  add(`${sR}_id`, 'id', 2300);
  for (const name of lCols.keys()) if (name !== 'id' && rCols.has(name)) add(name, name, name.endsWith('_id') ? 2000 : 1700);
  if (sL === sR) {
    add('parent_id', 'id', 2100);
    add('id', 'parent_id', 2100);
  }
  for (const audit of AUDIT_COLUMNS) {
    add('id', audit, 1800);
    add(audit, 'id', 1800);
  }
  for (const name of lCols.keys()) if (name !== 'id' && name.endsWith('_id')) add(name, 'id', 1650);
  for (const name of rCols.keys()) if (name !== 'id' && name.endsWith('_id')) add('id', name, 1650);

  // Composite: a parent/child pair plus up to two shared scope columns (tenant and the like).
  const scopes = [...lCols.keys()]
    .filter((name) => name !== 'id' && (name.endsWith('_id') || SCOPE_NAMES.has(name)) && rCols.has(name))
    .filter((name) => compatibleTypes(lCols.get(name)!.dataType, rCols.get(name)!.dataType))
    .slice(0, 2);
  const pairs: [string, string][] = [];
  for (const [l, r] of [
    ['id', `${sL}_id`],
    [`${sR}_id`, 'id'],
  ] as [string, string][]) {
    const lc = lCols.get(l);
    const rc = rCols.get(r);
    if (lc && rc && compatibleTypes(lc.dataType, rc.dataType)) pairs.push([l, r]);
  }
  if (scopes.length > 0) {
    for (const [l, r] of pairs.slice(0, 2)) {
      const parts = [...scopes.filter((scope) => scope !== l && scope !== r).map((scope) => condition(lCols.get(scope)!, rCols.get(scope)!)), condition(lCols.get(l)!, rCols.get(r)!)];
      if (parts.length < 2) continue;
      const label = parts.map((part) => part.label).join(' AND ');
      if (!matches(label, word)) continue;
      out.push({
        label,
        type: 'keyword',
      icon: 'join',
        detail: texts('completion.detail.joinComposite'),
        apply: parts.map((part) => part.apply).join(' AND '),
        boost: 2400 + parts.length,
      });
    }
  }
  return out;
}

/** Conditions between the left tables and the last `rightCount` tables of the join. */
export function joinConditions(tables: JoinTable[], rightCount: number, word: string, texts: CompletionTexts): CompletionOption[] {
  const split = Math.max(0, tables.length - Math.max(1, rightCount));
  const left = tables.slice(0, split);
  const right = tables.slice(split);
  if (left.length === 0 || right.length === 0) return [];
  const out: CompletionOption[] = [];
  for (const l of left) {
    for (const r of right) {
      out.push(...foreignKeyConditions(l, r, word, texts), ...foreignKeyConditions(r, l, word, texts));
      out.push(...namingConditions(l, r, word, texts));
    }
  }
  return out;
}
