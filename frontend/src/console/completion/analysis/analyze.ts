// What may stand at the caret: the grammar's suggestions combined with the tables, aliases,
// subqueries and CTEs in scope. A plain function; the worker only wraps it.

import type { CommonEntityContext, EntityContext, StmtContext } from 'dt-sql-parser';
import { caretWord, replaceAstral, type CaretWord } from './caretWord.ts';
import { isolateStatement } from './isolate.ts';
import {
  EntityContextType,
  caretSuggestions,
  collectEntities,
  grammarTokens,
  unquoteIdentifier,
  type CollectedEntities,
  type GrammarToken,
  type JoinScope,
  type UsingScope,
} from './grammar.ts';
import { SENTINEL, SourceResolver, columnsOf, identifiers, isTable } from './resolve.ts';
import type { CompletionAnalysis, CompletionContext, ContextKind, SourceRecord, StatementKind, UsingMerge } from './types.ts';

const STATEMENT_WORDS = new Set(['SELECT', 'INSERT', 'UPDATE', 'DELETE', 'CREATE', 'ALTER', 'DROP']);
const CLAUSE_WORDS = new Set(['SELECT', 'FROM', 'JOIN', 'WHERE', 'HAVING', 'ON', 'SET', 'VALUES', 'INTO', 'LIMIT', 'GROUP', 'ORDER']);
const COLUMN_LITERAL = 0;

interface Walk {
  kind: StatementKind;
  clause: string | null;
  itemStart: number;
  lastOpenParen: number;
  lastOpenParenIndex: number;
  depth: number;
}

function upper(token: GrammarToken | undefined): string {
  return token ? token.text.toUpperCase() : '';
}

function walkClauses(before: GrammarToken[], branchStart: number): Walk {
  const walk: Walk = { kind: 'unknown', clause: null, itemStart: branchStart, lastOpenParen: -1, lastOpenParenIndex: -1, depth: 0 };
  for (let i = 0; i < before.length; i += 1) {
    const token = before[i]!;
    if (token.start < branchStart) continue;
    const word = upper(token);
    if (word === '(') {
      if (walk.depth === 0) {
        walk.lastOpenParen = token.start;
        walk.lastOpenParenIndex = i;
      }
      walk.depth += 1;
      continue;
    }
    if (word === ')') {
      walk.depth = Math.max(0, walk.depth - 1);
      continue;
    }
    if (walk.depth !== 0) continue;
    if (walk.kind === 'unknown' && STATEMENT_WORDS.has(word)) walk.kind = word.toLowerCase() as StatementKind;
    if (CLAUSE_WORDS.has(word)) {
      walk.clause = word;
      walk.itemStart = branchStart;
    } else if (word === ',' && (walk.clause === 'FROM' || walk.clause === 'JOIN' || walk.clause === 'ON')) {
      walk.itemStart = token.end;
    }
  }
  return walk;
}

function sameSource(a: SourceRecord, b: SourceRecord): boolean {
  if (a.alias || b.alias) return !!a.alias && !!b.alias && a.alias.toLowerCase() === b.alias.toLowerCase();
  return a.name === b.name && (a.schema ?? '') === (b.schema ?? '');
}

/** The text the entities are collected from when the caret's statement does not parse as typed. */
function sentinelText(text: string, word: CaretWord, before: GrammarToken[]): string {
  const prev = before[before.length - 1];
  let extra = '';
  if (upper(prev) === 'SET' || (upper(prev) === ',' && before.some((token) => upper(token) === 'UPDATE'))) extra = ' = NULL';
  else {
    const lastBracket = [...before].reverse().find((token) => token.text === '(' || token.text === ')' || token.text === ';');
    const index = lastBracket ? before.indexOf(lastBracket) : -1;
    const rest = text.slice(word.end).trim();
    if (lastBracket?.text === '(' && upper(before[index - 1]) === 'USING' && (rest === '' || rest.startsWith(';'))) extra = ')';
  }
  return text.slice(0, word.start) + SENTINEL + extra + text.slice(word.end);
}

function containsCaret(entities: EntityContext[]): boolean {
  return entities.some((entity) => entity.belongStmt.isContainCaret);
}

export function analyzeCompletion(rawText: string, cursor: number): CompletionAnalysis | null {
  const text = isolateStatement(replaceAstral(rawText), cursor);
  const word = caretWord(text, cursor);
  if (!word) return null;
  const W = word.start;

  // Tokens and the grammar's view of the caret.
  const tokens = grammarTokens(text);
  const before = tokens.filter((token) => token.end <= W);
  const prev = before[before.length - 1];
  // An unclosed quoted name would lex as an error; the grammar sees it closed.
  const suggestions = caretSuggestions(word.quoted && !word.closed ? text + '`' : text, cursor);
  const kept = suggestions.contexts.filter((context) => {
    if (word.prefix || word.quoted || context.words.length === 0) return true;
    const last = context.words[context.words.length - 1]!;
    return last.text === '.' || last.end - 1 >= cursor - 1;
  });
  const K = new Set(kept.map((context) => context.kind));

  // Entities, from a second parse with a placeholder word when the statement does not parse as typed.
  let collected: CollectedEntities = collectEntities(text, cursor);
  let analysisText = text;
  if (!containsCaret(collected.entities) || !collected.entities.some(isTable)) {
    analysisText = sentinelText(text, word, before);
    collected = collectEntities(analysisText, W + SENTINEL.length);
  }
  const { entities, records } = collected;

  // Statement, branch and clause.
  const caretStatements = entities.filter((entity) => entity.belongStmt.isContainCaret).map((entity) => entity.belongStmt);
  let statement: StmtContext | null = null;
  for (const stmt of caretStatements) if (!statement || stmt.scopeDepth > statement.scopeDepth) statement = stmt;
  const queryResults = entities.filter(
    (entity): entity is CommonEntityContext => entity.entityContextType === EntityContextType.QUERY_RESULT && entity.belongStmt === statement,
  );
  queryResults.sort((a, b) => a.position.startIndex - b.position.startIndex);
  let branch: CommonEntityContext | null = null;
  if (queryResults.length >= 2) {
    for (const result of queryResults) {
      const opens = records.branches.get(result.position.startIndex)?.queryStart ?? result.position.startIndex;
      if (opens <= W) branch = result;
    }
  }
  const selectList = branch ?? queryResults[0] ?? null;
  const lastSemicolon = [...before].reverse().find((token) => token.text === ';');
  const statementStart = statement?.position.startIndex ?? (lastSemicolon ? lastSemicolon.end : 0);
  const branchStart = branch ? (records.branches.get(branch.position.startIndex)?.queryStart ?? statementStart) : statementStart;

  let unionOrder = false;
  if (branch && prev) {
    const order = records.orderBys.find((range) => range.start >= statementStart && range.start <= prev.start && prev.start < range.end);
    if (order) {
      let depth = 0;
      let shallowestUnion = Infinity;
      for (const token of tokens) {
        if (token.start < statementStart) continue;
        if (token.start >= order.start) break;
        if (token.text === '(') depth += 1;
        else if (token.text === ')') depth = Math.max(0, depth - 1);
        else if (upper(token) === 'UNION') shallowestUnion = Math.min(shallowestUnion, depth);
      }
      unionOrder = shallowestUnion !== Infinity && depth <= shallowestUnion;
    }
  }

  const walk = walkClauses(before, branchStart);

  // INSERT column list.
  const depthZeroWords = new Set<string>();
  {
    let depth = 0;
    for (const token of before) {
      if (token.start < branchStart) continue;
      if (token.text === '(') depth += 1;
      else if (token.text === ')') depth = Math.max(0, depth - 1);
      else if (depth === 0) depthZeroWords.add(upper(token));
    }
  }
  const insertList =
    walk.kind === 'insert' &&
    walk.depth === 1 &&
    upper(before[walk.lastOpenParenIndex - 1]) !== 'PARTITION' &&
    !['VALUES', 'VALUE', 'SELECT', 'SET'].some((keyword) => depthZeroWords.has(keyword));
  const insertColumns: string[] = [];
  if (insertList) {
    for (const token of tokens) {
      if (token.start <= walk.lastOpenParen) continue;
      if (token.text === ')' || token.text === '(' || token.text === ';') break;
      if (token.start <= cursor && cursor <= token.end && token.start >= W) continue;
      if (token.start === W) continue;
      const name = identifiers(token.text)[0];
      if (name && !name.includes(SENTINEL)) insertColumns.push(name.toLowerCase());
    }
  }

  // Star and qualifier.
  const starColumns = columnsOf(selectList).filter((column) => column.declareType === 1);
  const star =
    !!prev && prev.text === '*' && prev.end === cursor && starColumns.some((column) => column.position.endIndex + 1 === prev.end);
  const qualifierParts: string[] = [];
  {
    let index = before.length - 1 - (star ? 1 : 0);
    while (index >= 1 && before[index]!.text === '.') {
      const name = before[index - 1]!;
      qualifierParts.unshift(unquoteIdentifier(name.text));
      index -= 2;
    }
  }
  const qualifier = qualifierParts.length > 0 ? qualifierParts.join('.') : null;
  let starBlocked = false;
  if (star && !qualifier) {
    const after = tokens.filter((token) => token.start >= cursor);
    for (let i = 0; i < after.length && after[i]!.text !== ';'; i += 1) {
      const current = upper(after[i]);
      const next = upper(after[i + 1]);
      if ((current === 'USING' && next === '(') || (current === 'NATURAL' && ['JOIN', 'LEFT', 'RIGHT', 'INNER'].includes(next))) {
        starBlocked = true;
        break;
      }
    }
  }

  // Join and USING scopes.
  let usingScope: UsingScope | null = null;
  for (const scope of records.usings) if (scope.open >= branchStart && scope.open < W && W <= scope.close) usingScope = scope;
  const lastNonParen = [...before].reverse().find((token) => token.text !== '(');
  let joinScope: JoinScope | null = null;
  for (const scope of records.joins) {
    if (scope.onEnd >= branchStart && scope.onEnd <= W && (!lastNonParen || scope.conditionEnd >= lastNonParen.end)) joinScope = scope;
  }
  const inJoinCondition = !!joinScope || walk.clause === 'ON';
  const scope = usingScope ?? joinScope;

  // Completion kinds.
  const TABLES = !unionOrder && !usingScope && !insertList && (K.has('table') || K.has('view'));
  const COLUMNS = !!usingScope || insertList || K.has('column') || (!!qualifier && !TABLES && K.has('function'));
  const JOIN_ON =
    inJoinCondition && upper(prev) === 'ON' && (!joinScope || joinScope.onEnd === prev!.end) && COLUMNS && !qualifier;
  const SCHEMAS = K.has('database') && !TABLES && !COLUMNS;

  // CTEs visible from the caret.
  const ctes = records.ctes.filter((cte) => {
    if (W < cte.scope.start) return false;
    if (W <= cte.scope.end) return true;
    return !tokens.some((token) => token.text === ';' && token.start >= cte.scope.end && token.start < W);
  });
  const resolver = new SourceResolver({ text: analysisText, tokens, records, entities, ctes });

  // Sources.
  const sources: SourceRecord[] = [];
  const joinTables: SourceRecord[] = [];
  const joinPositions: number[] = [];
  let rightCount = 0;
  if (!unionOrder) {
    const candidates = entities
      .filter((entity) => isTable(entity) && (entity.isAccessible || entity.belongStmt === statement))
      .sort((a, b) => b.belongStmt.scopeDepth - a.belongStmt.scopeDepth || a.position.startIndex - b.position.startIndex);
    const branchFrom = branch ? (records.branches.get(branch.position.startIndex)?.from ?? null) : null;
    for (const entity of candidates) {
      const own = entity.belongStmt === statement;
      const at = entity.position.startIndex;
      if (branch && own && (!branchFrom || at < branchFrom.start || at >= branchFrom.end)) continue;
      if ((star || usingScope) && !own) continue;
      if ((inJoinCondition || usingScope) && own) {
        const lower = scope ? scope.groupStart : walk.itemStart;
        const upperBound = scope ? scope.rightEnd : W - 1;
        if (at < lower || at > upperBound) continue;
      }
      if (TABLES && word.prefix && at <= W && W <= entity.position.endIndex + 1) continue;
      const source = resolver.resolve(entity);
      if (!source) continue;
      if (sources.some((existing) => sameSource(existing, source))) continue;
      sources.push(source);
      if ((JOIN_ON || usingScope) && own) {
        joinTables.push(source);
        joinPositions.push(at);
        if (scope && at >= scope.rightStart) rightCount += 1;
      }
    }
  }
  if (unionOrder && (COLUMNS || qualifier) && !qualifier) {
    sources.push({ name: '', virtual: true, projection: resolver.outputOf(queryResults[0] ?? null, new Set(), 0) });
  }

  // USING merges.
  let joinUsing: CompletionContext['joinUsing'] = null;
  if (usingScope) {
    const usedColumns = usingScope.columns
      .filter((range) => !(range.start <= W && W <= range.end))
      .map((range) => identifiers(analysisText.slice(range.start, range.end))[0]?.toLowerCase())
      .filter((name): name is string => !!name && !name.includes(SENTINEL));
    const countBefore = (offset: number) => joinPositions.filter((position) => position < offset).length;
    const countUpTo = (offset: number) => joinPositions.filter((position) => position <= offset).length;
    const inner = [
      ...records.usings.filter((other) => other !== usingScope),
      ...records.naturals.map((natural) => ({ ...natural, columns: null })),
    ].filter(
      (other) =>
        other.groupStart >= usingScope!.groupStart &&
        ((other.rightEnd <= usingScope!.rightStart) || (other.groupStart >= usingScope!.rightStart && other.rightEnd <= usingScope!.rightEnd)),
    );
    inner.sort((a, b) => a.rightEnd - b.rightEnd || b.groupStart - a.groupStart);
    const merges: UsingMerge[] = inner.map((other) => ({
      from: countBefore(other.groupStart),
      split: countBefore(other.rightStart),
      to: countUpTo(other.rightEnd - 1),
      columns: (other.columns ?? [])
        .map((range) => identifiers(analysisText.slice(range.start, range.end))[0]?.toLowerCase())
        .filter((name): name is string => !!name),
    }));
    joinUsing = { usedColumns, merges };
  }

  // Select list facts.
  const selectColumns = columnsOf(selectList);
  const prioritizeSelectAliases = !unionOrder && ['ORDER', 'GROUP', 'HAVING'].includes(walk.clause ?? '') && !qualifier;
  const selectAliases = prioritizeSelectAliases
    ? selectColumns
        .map((column) => (column._alias ? identifiers(column._alias.text)[0] : undefined))
        .filter((alias): alias is string => !!alias && !alias.includes(SENTINEL))
    : [];
  const nonAggregatedSelectColumns = selectColumns
    .filter((column) => column.declareType === COLUMN_LITERAL && !column.text.trimEnd().endsWith('.'))
    .map((column) => identifiers(column.text).pop())
    .filter((name): name is string => !!name && !name.includes(SENTINEL));

  let comparisonLeftColumn: string | null = null;
  let comparisonLeftQualifier: string | null = null;
  if (prev?.text === '=' && before.length >= 2) {
    comparisonLeftColumn = identifiers(before[before.length - 2]!.text).pop() ?? null;
    if (before[before.length - 3]?.text === '.' && before.length >= 4) comparisonLeftQualifier = unquoteIdentifier(before[before.length - 4]!.text);
  }

  const firstOwn = sources[0];
  const target = firstOwn ? { table: firstOwn.name, ...(firstOwn.schema ? { schema: firstOwn.schema } : {}) } : null;
  const insertSource = insertList ? sources[0] : undefined;

  const contextKind: ContextKind = SCHEMAS
    ? 'schema'
    : TABLES
      ? 'table'
      : qualifier && COLUMNS
        ? 'alias_column'
        : COLUMNS
          ? 'column'
          : 'keyword';
  const suggestRoutines = K.has('procedure');

  const context: CompletionContext = {
    prefix: star ? '*' : word.prefix,
    qualifier,
    qualifierParts,
    suggestTables: TABLES || SCHEMAS,
    suggestColumns: COLUMNS,
    suggestKeywords: !qualifier,
    suggestFunctions: K.has('function') && !qualifier && !TABLES && !insertList,
    suggestRoutines,
    suggestJoinConditions: JOIN_ON,
    exclusiveTableSuggestions: TABLES || SCHEMAS,
    exclusiveColumnSuggestions: !!qualifier && COLUMNS,
    exclusiveRoutineSuggestions: suggestRoutines,
    prioritizeSelectAliases,
    selectAliases,
    referencedTables: sources,
    joinTables: JOIN_ON || usingScope ? joinTables : null,
    joinRightTableCount: (JOIN_ON || usingScope) && scope ? rightCount : null,
    joinUsing,
    selectOutputOnly: unionOrder && (COLUMNS || !!qualifier),
    insertTable: insertSource?.name ?? null,
    insertSchema: insertSource?.schema ?? null,
    insertColumns: insertList ? insertColumns : [],
    statementKind: walk.kind,
    tableTriggerWord: TABLES ? walk.clause : null,
    isGroupBy: walk.clause === 'GROUP',
    nonAggregatedSelectColumns,
    comparisonLeftColumn,
    comparisonLeftQualifier,
    onStar: star && !starBlocked,
    selectListColumnContext: walk.clause === 'SELECT' && COLUMNS,
    preferredKeywords: [],
    grammarKeywords: qualifier || insertList ? [] : suggestions.keywords,
    updateTarget: walk.kind === 'update' && target ? target : null,
    deleteTarget: walk.kind === 'delete' && target ? target : null,
    autoAliasTableCompletions: TABLES && (walk.clause === 'FROM' || walk.clause === 'JOIN'),
    contextKind,
  };

  // A quoted word is replaced after its opening backtick; the options bring their closing one.
  const from = star && prev ? prev.start : word.start + (word.quoted ? 1 : 0);
  const to = star && prev ? prev.end : word.end;
  return {
    context,
    sources,
    cteNames: [...new Set(ctes.map((cte) => cte.name))],
    from,
    to,
    quoted: word.quoted,
    autoOpen: context.onStar || !!word.prefix || !!qualifier || TABLES || COLUMNS || suggestRoutines || /\s$/.test(text.slice(0, cursor)),
  };
}
