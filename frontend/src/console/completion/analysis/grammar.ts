// The MySQL grammar as the analysis uses it: one parser object, and an entity collector that also
// records the join, USING and select-branch ranges the scopes need (offsets, end exclusive).

// Only the MySQL dialect: the package's index would bring every dialect into the worker.
import { MySQL } from 'dt-sql-parser/dist/parser/mysql';
import { EntityContextType } from 'dt-sql-parser/dist/parser/common/types';
import type { EntityContext, ErrorListener } from 'dt-sql-parser';
import { MySqlEntityCollector } from 'dt-sql-parser/dist/parser/mysql/mysqlEntityCollector';
import { MySqlParser } from 'dt-sql-parser/dist/lib/mysql/MySqlParser';
import type {
  CommonTableExpressionsContext,
  JoinSpecContext,
  NaturalJoinContext,
  OrderByClauseContext,
  QuerySpecificationContext,
  SubqueryTableItemContext,
} from 'dt-sql-parser/dist/lib/mysql/MySqlParser';

// The grammar package brings its own runtime copy; these are the few members used here.
interface TokenLike {
  start: number;
  stop: number;
  tokenIndex: number;
}
interface ParserRuleContext {
  start: TokenLike | null;
  stop: TokenLike | null;
  parent: unknown;
  ruleIndex: number;
  children: unknown[] | null;
}
type CollectorTokens = ConstructorParameters<typeof MySqlEntityCollector>[1];

export interface Range {
  start: number;
  end: number;
}

export interface JoinScope {
  groupStart: number;
  rightStart: number;
  rightEnd: number;
  onEnd: number;
  conditionEnd: number;
}

export interface UsingScope {
  groupStart: number;
  rightStart: number;
  rightEnd: number;
  open: number;
  close: number;
  columns: Range[];
}

export interface NaturalJoin {
  groupStart: number;
  rightStart: number;
  rightEnd: number;
}

export interface SelectBranch {
  queryStart: number;
  from: Range | null;
}

export interface CteDefinition {
  name: string;
  /** The names written after the CTE's name, if any. */
  columns: string[] | null;
  body: Range;
  /** The statement that can refer to it. */
  scope: Range;
}

export interface ParseRecords {
  ctes: CteDefinition[];
  joins: JoinScope[];
  usings: UsingScope[];
  naturals: NaturalJoin[];
  /** Column lists after a derived table's alias, keyed by the subquery's start. */
  derivedColumns: Map<number, Range[]>;
  /** Keyed by the start of the select list. */
  branches: Map<number, SelectBranch>;
  orderBys: Range[];
}

export interface CollectedEntities {
  entities: EntityContext[];
  records: ParseRecords;
}

export interface GrammarToken {
  text: string;
  start: number;
  /** Exclusive. */
  end: number;
}

export function unquoteIdentifier(text: string): string {
  return text.length >= 2 && text.startsWith('`') && text.endsWith('`') ? text.slice(1, -1).replaceAll('``', '`') : text;
}

function emptyRecords(): ParseRecords {
  return { ctes: [], joins: [], usings: [], naturals: [], derivedColumns: new Map(), branches: new Map(), orderBys: [] };
}

function startOf(ctx: ParserRuleContext | null | undefined): number {
  return ctx?.start?.start ?? -1;
}

function endOf(ctx: ParserRuleContext | null | undefined): number {
  const stop = ctx?.stop;
  if (!stop || !ctx?.start || stop.tokenIndex < ctx.start.tokenIndex) return startOf(ctx);
  return stop.stop + 1;
}

function tokenEnd(token: TokenLike | null | undefined): number {
  return token ? token.stop + 1 : -1;
}

/** The table source (first table and its joins) that a join part belongs to. */
function groupOf(joinPart: ParserRuleContext | null): ParserRuleContext | null {
  return (joinPart?.parent as ParserRuleContext | null) ?? null;
}

function columnRanges(list: unknown): Range[] {
  const names = (list as { columnNames?: () => ParserRuleContext | null } | null)?.columnNames?.();
  const children = (names?.children ?? []) as ParserRuleContext[];
  return children
    .filter((child) => typeof (child as { ruleIndex?: number }).ruleIndex === 'number')
    .map((child) => ({ start: startOf(child), end: endOf(child) }));
}

class RecordingCollector extends MySqlEntityCollector {
  records: ParseRecords = emptyRecords();

  exitJoinSpec(ctx: JoinSpecContext): void {
    const part = ctx.parent as ParserRuleContext | null;
    const right = (part as { tableSourceItem?: () => ParserRuleContext | null } | null)?.tableSourceItem?.() ?? null;
    const group = groupOf(part);
    if (!right || !group) return;
    const base = { groupStart: startOf(group), rightStart: startOf(right), rightEnd: endOf(right) };
    const on = ctx.KW_ON();
    if (on) {
      const onEnd = tokenEnd(on.symbol);
      this.records.joins.push({ ...base, onEnd, conditionEnd: Math.max(onEnd, endOf(ctx)) });
      return;
    }
    const open = ctx.LR_BRACKET();
    if (ctx.KW_USING() && open) {
      const close = ctx.RR_BRACKET();
      const closeAt = close && close.symbol.tokenIndex >= 0 && close.symbol.start >= 0 ? close.symbol.start : Number.MAX_SAFE_INTEGER;
      this.records.usings.push({ ...base, open: open.symbol.start, close: closeAt, columns: columnRanges(ctx) });
    }
  }

  exitNaturalJoin(ctx: NaturalJoinContext): void {
    const right = ctx.tableSourceItem();
    const group = groupOf(ctx);
    if (right && group) this.records.naturals.push({ groupStart: startOf(group), rightStart: startOf(right), rightEnd: endOf(right) });
  }

  exitSubqueryTableItem(ctx: SubqueryTableItemContext): void {
    const list = ctx.fullColumnNames();
    if (list) this.records.derivedColumns.set(startOf(ctx.atomSubQueryTableSource()), columnRanges(list));
  }

  exitQuerySpecification(ctx: QuerySpecificationContext): void {
    const elements = ctx.selectElements();
    const from = ctx.fromClause();
    if (!elements) return;
    this.records.branches.set(startOf(elements), {
      queryStart: startOf(ctx),
      from: from && from.start ? { start: startOf(from), end: endOf(from) } : null,
    });
  }

  exitCommonTableExpressions(ctx: CommonTableExpressionsContext): void {
    const uids = ctx.uid();
    const name = uids[0];
    const body = ctx.dmlStatement();
    if (!name || !body) return;
    let statement: ParserRuleContext | null = ctx.parent as ParserRuleContext | null;
    while (statement && statement.ruleIndex === MySqlParser.RULE_commonTableExpressions) statement = statement.parent as ParserRuleContext | null;
    const withClause = statement;
    const owner = (withClause?.parent as ParserRuleContext | null) ?? withClause;
    this.records.ctes.push({
      name: unquoteIdentifier(name.getText()),
      columns: uids.length > 1 ? uids.slice(1).map((uid) => unquoteIdentifier(uid.getText())) : null,
      body: { start: startOf(body), end: endOf(body) },
      scope: { start: startOf(owner), end: endOf(owner) },
    });
  }

  exitOrderByClause(ctx: OrderByClauseContext): void {
    this.records.orderBys.push({ start: startOf(ctx), end: endOf(ctx) });
  }
}

class RecordingMySQL extends MySQL {
  lastCollector: RecordingCollector | null = null;

  // Errors are expected while the user types; the default listener would print each one.
  override createParser(input: string, errorListener?: ErrorListener) {
    return super.createParser(input, errorListener ?? (() => undefined));
  }

  protected override createEntityCollector(input: string, allTokens?: CollectorTokens, caretTokenIndex?: number) {
    const collector = new RecordingCollector(input, allTokens, caretTokenIndex);
    this.lastCollector = collector;
    return collector;
  }
}

let instance: RecordingMySQL | null = null;

function parser(): RecordingMySQL {
  instance ??= new RecordingMySQL();
  return instance;
}

export interface CaretSuggestion {
  kind: string;
  words: { text: string; start: number; end: number }[];
}

export function caretPosition(text: string, offset: number): { lineNumber: number; column: number } {
  let line = 1;
  let lastFeed = -1;
  for (let i = text.indexOf('\n'); i !== -1 && i < offset; i = text.indexOf('\n', i + 1)) {
    line += 1;
    lastFeed = i;
  }
  return { lineNumber: line, column: offset - lastFeed };
}

export function caretSuggestions(text: string, offset: number): { contexts: CaretSuggestion[]; keywords: string[] } {
  const input = text.length === 0 ? ' ' : text;
  // The empty text is read as one blank with the caret after it (the package finds no token before a
  // caret at column 1, so it would suggest nothing at all).
  const position = text.length === 0 ? { lineNumber: 1, column: 2 } : caretPosition(text, offset);
  let found: ReturnType<MySQL['getSuggestionAtCaretPosition']> = null;
  try {
    found = parser().getSuggestionAtCaretPosition(input, position);
  } catch {
    // The package trips over a few caret positions (right after a final ";"): nothing to suggest.
  }
  if (!found) return { contexts: [], keywords: [] };
  return {
    contexts: found.syntax.map((syntax) => ({
      kind: String(syntax.syntaxContextType),
      words: syntax.wordRanges.map((word) => ({ text: word.text, start: word.startIndex, end: word.endIndex + 1 })),
    })),
    keywords: found.keywords.map((keyword) => keyword.replace(/['"`]/g, '')),
  };
}

/** Default-channel tokens of the text, without the end-of-file token. */
export function grammarTokens(text: string): GrammarToken[] {
  if (text.length === 0) return [];
  const lexer = parser().createLexer(text, () => undefined);
  const out: GrammarToken[] = [];
  for (let token = lexer.nextToken(); token.type !== -1; token = lexer.nextToken()) {
    if (token.channel === 0) out.push({ text: token.text ?? '', start: token.start, end: token.stop + 1 });
  }
  return out;
}

export function collectEntities(text: string, offset: number): CollectedEntities {
  const sql = parser();
  sql.lastCollector = null;
  const entities = sql.getAllEntities(text, caretPosition(text, offset)) ?? [];
  const collector = sql.lastCollector as RecordingCollector | null;
  return { entities, records: collector?.records ?? emptyRecords() };
}

export { EntityContextType };
