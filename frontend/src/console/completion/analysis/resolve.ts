// Turning table entities into source records: names, aliases, derived tables and CTE references
// with the columns they put out.

import type { ColumnEntityContext, CommonEntityContext, EntityContext } from 'dt-sql-parser';
import { EntityContextType, unquoteIdentifier, type CteDefinition, type GrammarToken, type ParseRecords } from './grammar.ts';
import type { ProjectionEntry, SourceRecord } from './types.ts';

export const SENTINEL = '__caret_completion__';
const MAX_DEPTH = 32;
const TABLE_DECLARED_BY_EXPRESSION = 1;
const COLUMN_LITERAL = 0;
const COLUMN_STAR = 1;

const IDENTIFIER = /`(?:[^`]|``)*`|[\p{L}\p{N}_$]+/gu;

export function identifiers(text: string): string[] {
  return [...text.matchAll(IDENTIFIER)].map((match) => unquoteIdentifier(match[0]));
}

export function isTable(entity: EntityContext): boolean {
  return entity.entityContextType === EntityContextType.TABLE || entity.entityContextType === EntityContextType.VIEW;
}

/** A query result's own select-list columns (a UNION's result also lists the other branches'). */
export function columnsOf(result: CommonEntityContext | null): ColumnEntityContext[] {
  if (!result) return [];
  const { startIndex, endIndex } = result.position;
  return ((result.columns ?? []) as ColumnEntityContext[]).filter(
    (column) => column.position.startIndex >= startIndex && column.position.startIndex <= Math.max(endIndex, startIndex),
  );
}

export interface ResolveInput {
  text: string;
  tokens: GrammarToken[];
  records: ParseRecords;
  entities: EntityContext[];
  /** CTE definitions visible from the caret. */
  ctes: CteDefinition[];
}

export class SourceResolver {
  constructor(private readonly input: ResolveInput) {}

  private aliasOf(entity: EntityContext): string | undefined {
    const range = entity._alias;
    if (!range) return undefined;
    const alias = identifiers(range.text)[0];
    if (!alias || alias.includes(SENTINEL)) return undefined;
    const upper = alias.toUpperCase();
    if (upper === 'LEFT' || upper === 'RIGHT') {
      const next = this.input.tokens.find((token) => token.start > range.endIndex);
      if (next?.text.toUpperCase() === 'JOIN') return undefined;
    }
    return alias;
  }

  resolve(entity: EntityContext, visited: Set<EntityContext> = new Set(), depth = 0): SourceRecord | null {
    if (visited.has(entity) || depth >= MAX_DEPTH) return null;
    const seen = new Set(visited).add(entity);
    const names = identifiers(entity.text);
    const alias = this.aliasOf(entity);
    const common = entity as CommonEntityContext;
    if (common.declareType === TABLE_DECLARED_BY_EXPRESSION || entity.text.trimStart().startsWith('(')) {
      if (!alias) return null;
      const listed = this.input.records.derivedColumns.get(entity.position.startIndex);
      const projection = listed
        ? listed.map((range) => identifiers(this.input.text.slice(range.start, range.end))[0]?.toLowerCase() ?? null)
        : this.outputOf(this.queryResultOf(entity), seen, depth + 1);
      return { name: alias, alias, virtual: true, projection };
    }
    const name = names[names.length - 1];
    if (!name || name.includes(SENTINEL)) return null;
    const schema = names.length > 1 ? names[names.length - 2] : undefined;
    const cte = schema === undefined ? this.input.ctes.find((definition) => definition.name.toLowerCase() === name.toLowerCase()) : undefined;
    if (cte && !(entity.position.startIndex >= cte.body.start && entity.position.startIndex < cte.body.end)) {
      const projection = cte.columns
        ? cte.columns.map((column) => column)
        : this.outputOf(this.queryResultInside(cte.body.start, cte.body.end), seen, depth + 1);
      return { name, ...(alias ? { alias } : {}), virtual: true, projection };
    }
    return { name, ...(schema ? { schema } : {}), ...(alias ? { alias } : {}), virtual: false };
  }

  private queryResultOf(entity: EntityContext): CommonEntityContext | null {
    const related = entity.relatedEntities?.find((item) => item.entityContextType === EntityContextType.QUERY_RESULT);
    return (related as CommonEntityContext | undefined) ?? null;
  }

  private queryResultInside(start: number, end: number): CommonEntityContext | null {
    let best: CommonEntityContext | null = null;
    for (const entity of this.input.entities) {
      if (entity.entityContextType !== EntityContextType.QUERY_RESULT) continue;
      if (entity.position.startIndex < start || entity.position.startIndex >= end) continue;
      if (!best || entity.belongStmt.scopeDepth < best.belongStmt.scopeDepth) best = entity as CommonEntityContext;
    }
    return best;
  }

  /** The output columns of a query result. */
  outputOf(result: CommonEntityContext | null, visited: Set<EntityContext>, depth: number): ProjectionEntry[] {
    if (!result || depth >= MAX_DEPTH) return [null];
    const out: ProjectionEntry[] = [];
    const branch = this.input.records.branches.get(result.position.startIndex);
    const fromRange = branch?.from ?? null;
    for (const column of columnsOf(result)) {
      if (column.declareType === COLUMN_STAR) {
        const words = identifiers(column.text);
        const qualifier = words.length > 0 ? words[words.length - 1]!.toLowerCase() : null;
        const related = (result.relatedEntities ?? []).filter(
          (entity) =>
            isTable(entity) &&
            (!fromRange || (entity.position.startIndex >= fromRange.start && entity.position.startIndex < fromRange.end)),
        );
        let added = 0;
        for (const entity of related) {
          const source = this.resolve(entity, visited, depth + 1);
          if (!source) continue;
          const reference = (source.alias ?? source.name).toLowerCase();
          if (qualifier === null || reference === qualifier) {
            out.push(source);
            added += 1;
          }
        }
        const scopeText = fromRange ? this.input.text.slice(fromRange.start, fromRange.end) : result.belongStmt.text;
        if (added === 0 || (qualifier === null && /\b(NATURAL|USING)\b/i.test(scopeText))) out.push(null);
        continue;
      }
      const alias = column._alias ? identifiers(column._alias.text)[0] : undefined;
      let name: string | undefined;
      if (alias) name = alias;
      else if (column.declareType === COLUMN_LITERAL) name = identifiers(column.text).pop();
      else name = column.text;
      if (!name || name.includes(SENTINEL) || column.text.trimEnd().endsWith('.')) out.push(null);
      else out.push(name);
    }
    return out;
  }
}
