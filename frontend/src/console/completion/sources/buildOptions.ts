// From an analysis and the metadata at hand to the ranked list of options.

import { quoteIdentifier } from '../../../sql/index.ts';
import type { CompletionAnalysis, SourceRecord } from '../analysis/types.ts';
import type { ColumnRecord, ForeignKeyRecord } from '../metadata/metadataCache.ts';
import { snippetTemplate, type Snippet } from '../snippets/builtins.ts';
import { FUNCTION_SIGNATURES, WINDOW_FUNCTIONS } from './functions.ts';
import { joinConditions, type JoinTable } from './joinConditions.ts';
import { generatedAlias } from './naming.ts';
import { finishOptions, type CompletionOption } from './option.ts';
import { matches, matchScore, prepareName, preparedScore, type PreparedName } from './score.ts';
import { functionDescription, type CompletionTexts } from './texts.ts';

export interface TableEntry {
  name: string;
  schema?: string;
}

export interface OptionInputs {
  analysis: CompletionAnalysis;
  currentDb: string;
  tables: TableEntry[];
  schemas: string[] | null;
  /** Known visible and invisible columns of a source, or null when unknown. */
  columnsOf(source: SourceRecord): ColumnRecord[] | null;
  /** Foreign keys by lower-cased "schema.table". */
  foreignKeys: Map<string, ForeignKeyRecord[]>;
  snippets: Snippet[];
  texts: CompletionTexts;
}

export const MAX_TABLES = 200;

/** Each table list read once: names lower-cased and by lower-cased name, reused while the list lives. */
interface TableIndex {
  names: PreparedName[];
  byName: Map<string, TableEntry>;
}
const tableIndexes = new WeakMap<readonly TableEntry[], TableIndex>();

function tableIndex(tables: readonly TableEntry[]): TableIndex {
  let index = tableIndexes.get(tables);
  if (!index) {
    index = { names: tables.map((table) => prepareName(table.name)), byName: new Map(tables.map((table) => [table.name.toLowerCase(), table])) };
    tableIndexes.set(tables, index);
  }
  return index;
}
export const MAX_SCHEMAS = 50;

export function tableKey(schema: string | undefined, name: string): string {
  return `${schema ?? ''}.${name}`.toLowerCase();
}

/** How a source is written in generated SQL: alias, else schema.name unless the schema can be left out. */
export function sourceReference(source: SourceRecord): string {
  if (source.alias) return source.alias;
  if (source.schema && !source.omitSchemaInReference && !source.virtual) return `${source.schema}.${source.name}`;
  return source.name;
}

function quotePath(path: string): string {
  return path
    .split('.')
    .map((part) => quoteIdentifier(part))
    .join('.');
}

function tableLabel(table: string, schema: string | undefined, currentDb: string): string {
  return schema && schema !== currentDb ? `${schema}.${table}` : table;
}

function clampScore(score: number): number {
  return Math.min(1000, Math.max(0, score));
}

function columnList(columns: ColumnRecord[], prefix: (index: number) => string): string {
  return columns.map((column, index) => prefix(index) + quoteIdentifier(column.name)).join(', ');
}

function countDetail(count: number, list: string, texts: CompletionTexts): string {
  const shown = list.length > 60 ? `${list.slice(0, 57)}...` : list;
  return `${texts('completion.detail.columnCount', { count })}: ${shown}`;
}

function isIdLike(name: string): boolean {
  const lower = name.toLowerCase();
  return lower === 'id' || lower.endsWith('_id');
}

export function buildOptions(inputs: OptionInputs): CompletionOption[] {
  const { analysis, currentDb, texts } = inputs;
  const x = analysis.context;
  // After a star the word is "*": names do not match it, so only the expansion stays.
  const word = x.prefix;
  const options: CompletionOption[] = [];
  const sources = x.referencedTables;
  const notExclusive = !x.exclusiveTableSuggestions && !x.exclusiveColumnSuggestions && !x.exclusiveRoutineSuggestions;
  const insertList = !!x.insertTable;

  // 1. USING (…): only columns both sides of the join can share.
  if (x.joinUsing) return finishOptions(usingColumns(inputs));

  // 2. ORDER BY of a UNION: only its output columns.
  if (x.selectOutputOnly) {
    if (x.qualifier) return [];
    const output = sources[0];
    const names = output ? (inputs.columnsOf(output) ?? []).map((column) => column.name) : [];
    return finishOptions(
      names
        .filter((name) => matches(name, word))
        .map((name) => ({ label: name, type: 'column' as const, apply: quoteIdentifier(name), boost: matchScore(name, word) })),
    );
  }

  // 3. Snippets.
  if (word) {
    for (const snippet of inputs.snippets) {
      const prefix = snippet.prefix.trim();
      const label = snippet.description || prefix;
      const prefixScore = matchScore(prefix, word);
      const labelScore = word.length > prefix.length ? matchScore(label, word) : -1;
      if (prefixScore < 0 && labelScore < 0) continue;
      options.push({
        label: snippet.prefix.trim(),
        type: 'snippet',
        detail: snippet.body,
        apply: snippetTemplate(snippet),
        boost: Math.max(prefixScore, labelScore) + (prefixScore >= 0 ? 4000 : 0),
      });
    }
  }

  // 4. Functions.
  if (x.suggestFunctions) {
    for (const fn of FUNCTION_SIGNATURES) {
      if (!matches(fn.name, word)) continue;
      options.push({
        label: fn.name,
        type: 'function',
        detail: functionDescription(fn.name, texts),
        apply: `${fn.name}(${fn.args.map((arg) => `\${${arg}}`).join(', ')})`,
        boost: matchScore(fn.name, word) + 300,
      });
    }
    for (const name of WINDOW_FUNCTIONS) {
      if (!matches(name, word)) continue;
      options.push({
        label: name,
        type: 'function',
        detail: texts('completion.detail.windowFunction'),
        apply: `${name}() OVER (PARTITION BY \${col} ORDER BY \${col})`,
        boost: matchScore(name, word) + 250,
      });
    }
  }

  // 5. Select-list aliases in ORDER BY, GROUP BY and HAVING.
  if (notExclusive && x.prioritizeSelectAliases) {
    x.selectAliases.forEach((alias, index) => {
      if (!matches(alias, word)) return;
      options.push({
        label: alias,
        type: 'column',
        detail: texts('completion.detail.selectAlias'),
        apply: quoteIdentifier(alias),
        boost: matchScore(alias, word) + 3500 - index,
      });
    });
  }

  // 6. GROUP BY: the plain columns of the select list.
  if (notExclusive && x.isGroupBy && x.nonAggregatedSelectColumns.length > 0) {
    const wanted = new Set(x.nonAggregatedSelectColumns.map((name) => name.toLowerCase()));
    const added = new Set<string>();
    for (const source of sources) {
      for (const column of inputs.columnsOf(source) ?? []) {
        const lower = column.name.toLowerCase();
        if (!wanted.has(lower) || added.has(lower) || !matches(column.name, word)) continue;
        options.push({
          label: column.name,
          type: 'column',
          detail: texts('completion.detail.nonAggregated'),
          apply: quoteIdentifier(column.name),
          boost: 2800 - added.size,
        });
        added.add(lower);
      }
    }
  }

  // 7. Join conditions.
  if (notExclusive && x.suggestJoinConditions) {
    const tables: JoinTable[] = (x.joinTables ?? sources).map((source) => ({
      source,
      reference: sourceReference(source),
      columns: inputs.columnsOf(source) ?? [],
      foreignKeys: inputs.foreignKeys.get(tableKey(source.schema, source.name)) ?? [],
    }));
    options.push(...joinConditions(tables, x.joinRightTableCount ?? 1, word, texts));
  }

  // 8. Keywords from the grammar.
  if (x.suggestKeywords && !x.exclusiveRoutineSuggestions) {
    x.grammarKeywords.forEach((keyword, index) => {
      if (!matches(keyword, word)) return;
      options.push({ label: keyword.toUpperCase(), type: 'keyword', apply: keyword.toUpperCase(), boost: matchScore(keyword, word) - index });
    });
  }

  // 9. Columns and column-list expansions.
  const prefixSources = new Set<SourceRecord>();
  if (!x.exclusiveTableSuggestions && x.suggestColumns) {
    options.push(...columnOptions(inputs, word, prefixSources));
    options.push(...listExpansions(inputs, word));
  }

  // 10. Generated aliases after a table name.
  if (sources.length > 0 && !(word === '' && x.suggestTables) && !x.suggestColumns && !insertList) {
    const used = new Set(sources.map((source) => (source.alias ?? source.name).toLowerCase()));
    let added = 0;
    for (const source of sources) {
      if (source.alias || !(word === '' || matches(source.name, word))) continue;
      const alias = generatedAlias(source.name, used);
      used.add(alias.toLowerCase());
      options.push({
        label: alias,
        type: 'snippet',
        detail: texts('completion.detail.aliasFor', { table: source.name }),
        apply: `AS ${alias} `,
        boost: 1600 - added,
      });
      added += 1;
    }
  }

  // 11. Tables, related tables first, and schemas.
  if (!x.exclusiveColumnSuggestions && x.suggestTables) {
    const index = tableIndex(inputs.tables);
    const listed = index.byName;
    const related = new Set<string>();
    for (const source of sources) {
      for (const [owner, keys] of inputs.foreignKeys) {
        const ownerTable = owner.slice(owner.indexOf('.') + 1);
        const ownerSchema = owner.slice(0, owner.indexOf('.'));
        for (const key of keys) {
          const sourceOwns = ownerTable === source.name.toLowerCase();
          const referencesSource = key.ref_table.toLowerCase() === source.name.toLowerCase();
          if (!sourceOwns && !referencesSource) continue;
          const target = sourceOwns ? key.ref_table : ownerTable;
          const entry = listed.get(target.toLowerCase());
          if (!entry || related.has(entry.name.toLowerCase()) || !matches(entry.name, word)) continue;
          related.add(entry.name.toLowerCase());
          const detail = sourceOwns
            ? texts('completion.detail.relatedByOwn', {
                column: key.column,
                table: tableLabel(key.ref_table, key.ref_schema, currentDb),
                refColumn: key.ref_column,
              })
            : texts('completion.detail.relatedByOther', {
                table: tableLabel(ownerTable, ownerSchema, currentDb),
                column: key.column,
                refColumn: key.ref_column,
              });
          options.push({
            label: entry.name,
            type: 'table',
            detail,
            apply: quoteIdentifier(entry.name),
            boost: matchScore(entry.name, word) + 3600,
          });
        }
      }
    }
    const tableOptions: CompletionOption[] = [];
    inputs.tables.forEach((table, at) => {
      const score = preparedScore(index.names[at]!, word);
      if (score < 0) return;
      tableOptions.push({
        label: table.name,
        type: 'table',
        ...(table.schema && table.schema !== currentDb ? { detail: `${table.schema}.${table.name}` } : {}),
        apply: quoteIdentifier(table.name),
        boost: score + 1000,
      });
    });
    options.push(...finishOptions(tableOptions).slice(0, MAX_TABLES));
    if (inputs.schemas) {
      let count = 0;
      for (const schema of inputs.schemas) {
        if (count >= MAX_SCHEMAS) break;
        if (!matches(schema, word)) continue;
        count += 1;
        options.push({
          label: schema,
          type: 'schema',
          detail: texts('completion.detail.schema'),
          apply: quoteIdentifier(schema) + (x.contextKind === 'schema' ? '' : '.'),
          boost: matchScore(schema, word) + 700,
        });
      }
    }
  }

  // 12. Typed values after "=".
  if (x.comparisonLeftColumn && x.suggestKeywords) options.push(...typedValues(inputs, word));

  // 13. The star expansion.
  if (x.onStar) options.push(...starExpansion(inputs));

  return finishOptions(options);
}

function qualifiedSources(inputs: OptionInputs): SourceRecord[] {
  const x = inputs.analysis.context;
  const sources = x.referencedTables;
  if (!x.qualifier) return sources;
  const parts = x.qualifierParts.map((part) => part.toLowerCase());
  return sources.filter((source) => {
    const last = parts[parts.length - 1] ?? '';
    if (parts.length === 1) return (source.alias ?? source.name).toLowerCase() === last;
    if (parts.length === 2 && !source.alias) {
      return source.name.toLowerCase() === last && (source.schema ?? '').toLowerCase() === parts[0];
    }
    return false;
  });
}

function columnOptions(inputs: OptionInputs, word: string, prefixSources: Set<SourceRecord>): CompletionOption[] {
  const { analysis, currentDb, texts } = inputs;
  const x = analysis.context;
  const insertList = !!x.insertTable;
  let pairs: { source: SourceRecord | null; column: ColumnRecord }[] = [];
  if (insertList) {
    const target = x.referencedTables.find(
      (source) =>
        source.name.toLowerCase() === x.insertTable!.toLowerCase() &&
        (!x.insertSchema || !source.schema || source.schema.toLowerCase() === x.insertSchema.toLowerCase()),
    );
    const written = new Set(x.insertColumns);
    pairs = (target ? (inputs.columnsOf(target) ?? []) : [])
      .filter((column) => !written.has(column.name.toLowerCase()))
      .map((column) => ({ source: target ?? null, column }));
  } else {
    const sources = qualifiedSources(inputs);
    for (const source of sources) for (const column of inputs.columnsOf(source) ?? []) pairs.push({ source, column });
    if (word && !x.qualifier && !x.joinUsing) {
      for (const source of x.referencedTables) {
        if ((source.alias ?? source.name).toLowerCase().startsWith(word.toLowerCase())) prefixSources.add(source);
      }
    }
  }
  const counts = new Map<string, number>();
  for (const { column } of pairs) counts.set(column.name.toLowerCase(), (counts.get(column.name.toLowerCase()) ?? 0) + 1);
  const hasContext = x.referencedTables.length > 0 || !!x.qualifier || insertList;
  const out: CompletionOption[] = [];
  const bare = new Set<string>();
  for (const { source, column } of pairs) {
    const reference = source ? sourceReference(source) : column.table;
    const isPrefixSource = !!source && prefixSources.has(source);
    const dotted = !x.qualifier && !insertList && ((counts.get(column.name.toLowerCase()) ?? 0) > 1 || isPrefixSource);
    const label = dotted ? `${reference}.${column.name}` : column.name;
    if (!dotted) {
      if (bare.has(column.name.toLowerCase())) continue;
      bare.add(column.name.toLowerCase());
    }
    const keep = isPrefixSource || matches(column.name, word) || (prefixSources.size === 0 && matches(label, word));
    if (!keep) continue;
    const table = tableLabel(column.table, column.schema, currentDb);
    let detail = column.dataType ? `${table}  [${column.dataType}]` : table;
    if (column.nullable === false) detail += `  ${texts('completion.detail.notNull')}`;
    if (column.comment) detail += `  -- ${column.comment}`;
    const info = [`${reference}.${column.name}`];
    if (column.dataType) info.push(texts('completion.info.type', { type: column.dataType }));
    if (column.nullable !== undefined) info.push(texts(column.nullable ? 'completion.info.nullableYes' : 'completion.info.nullableNo'));
    if (column.comment) info.push(texts('completion.info.comment', { comment: column.comment }));
    out.push({
      label,
      type: 'column',
      detail,
      ...(info.length >= 2 ? { info: info.join('\n') } : {}),
      apply: dotted ? `${quotePath(reference)}.${quoteIdentifier(column.name)}` : quoteIdentifier(column.name),
      boost: matchScore(label, word) + (isIdLike(column.name) ? 500 : 0) + (hasContext ? 2000 : 0) + (isPrefixSource ? 1000 : 0),
    });
  }
  return out;
}

function listExpansions(inputs: OptionInputs, word: string): CompletionOption[] {
  const { analysis, texts } = inputs;
  const x = analysis.context;
  const out: CompletionOption[] = [];
  const visible = (source: SourceRecord) => (inputs.columnsOf(source) ?? []).filter((column) => !column.invisible);
  if (x.selectListColumnContext && x.statementKind === 'select' && !x.onStar && x.referencedTables.length > 0) {
    const sources = qualifiedSources(inputs);
    const seen = new Set<string>();
    let added = 0;
    for (const source of sources) {
      if (!source.name || source.incompleteProjection) continue;
      const reference = sourceReference(source);
      if (seen.has(reference.toLowerCase())) continue;
      seen.add(reference.toLowerCase());
      const columns = visible(source);
      if (columns.length === 0) continue;
      const label = `${reference}.*`;
      const scores = [label, source.name, source.alias ?? '', ...columns.map((column) => column.name)]
        .filter(Boolean)
        .map((text) => matchScore(text, word));
      const best = Math.max(...scores);
      if (word && best < 0) continue;
      const prefixed = !!x.qualifier || x.referencedTables.length > 1 || !!source.alias;
      const list = columnList(columns, () => (prefixed && !x.qualifier ? `${quotePath(reference)}.` : ''));
      out.push({ label, type: 'snippet', detail: countDetail(columns.length, list, texts), apply: list, boost: 2400 + clampScore(best) - added });
      added += 1;
    }
  }
  if (x.insertTable && x.insertColumns.length === 0) {
    const target = x.referencedTables.find((source) => source.name.toLowerCase() === x.insertTable!.toLowerCase());
    const columns = target ? visible(target) : [];
    if (columns.length > 0) {
      const label = `${x.insertTable}.*`;
      const best = Math.max(matchScore(label, word), ...columns.map((column) => matchScore(column.name, word)));
      const list = columnList(columns, () => '');
      out.push({ label, type: 'snippet', detail: countDetail(columns.length, list, texts), apply: list, boost: 2450 + clampScore(best) });
    }
  }
  return out;
}

function starExpansion(inputs: OptionInputs): CompletionOption[] {
  const x = inputs.analysis.context;
  const sources = qualifiedSources(inputs);
  if (sources.length === 0 || (x.qualifier && sources.length !== 1)) return [];
  const lists = sources.map((source) => ({ source, columns: (inputs.columnsOf(source) ?? []).filter((column) => !column.invisible) }));
  if (lists.some((entry) => entry.columns.length === 0)) return [];
  const parts: string[] = [];
  for (const { source, columns } of lists) {
    for (const column of columns) {
      let prefix = '';
      if (x.qualifier) prefix = parts.length === 0 ? '' : `${quotePath(x.qualifierParts.join('.'))}.`;
      else if (sources.length > 1) prefix = `${quotePath(sourceReference(source))}.`;
      parts.push(prefix + quoteIdentifier(column.name));
    }
  }
  const list = parts.join(', ');
  return [
    {
      label: inputs.texts('completion.starLabel'),
      type: 'snippet',
      detail: countDetail(parts.length, list, inputs.texts),
      apply: list,
      boost: 1900,
    },
  ];
}

function typedValues(inputs: OptionInputs, word: string): CompletionOption[] {
  const { texts } = inputs;
  const x = inputs.analysis.context;
  const out: CompletionOption[] = [
    { label: 'NULL', type: 'keyword', detail: texts('completion.detail.nullValue'), apply: 'NULL', boost: 1300 },
  ];
  const left = x.comparisonLeftColumn!.toLowerCase();
  let type: string | undefined;
  const qualifier = x.comparisonLeftQualifier?.toLowerCase();
  const named = (source: SourceRecord) =>
    !qualifier || [source.alias, source.name, source.schema].some((name) => name?.toLowerCase() === qualifier);
  for (const source of x.referencedTables.filter(named)) {
    const column = (inputs.columnsOf(source) ?? []).find((item) => item.name.toLowerCase() === left);
    if (column) {
      type = column.dataType.toLowerCase();
      break;
    }
  }
  if (!type) return out;
  const fits = (label: string) => word === '' || matches(label, word);
  if (/char|text/.test(type) && fits("''")) {
    out.push({ label: "''", type: 'snippet', detail: texts('completion.detail.stringLiteral'), apply: "'${value}'", boost: 1800 });
  } else if (/int|decimal|numeric|float|real|money/.test(type) && fits('0')) {
    out.push({ label: '0', type: 'snippet', detail: texts('completion.detail.numericLiteral'), apply: '${1:value}', boost: 1750 });
  } else if (/^(bit|boolean|bool)$/.test(type)) {
    out.push({ label: 'TRUE', type: 'keyword', detail: texts('completion.detail.booleanValue'), apply: 'TRUE', boost: 1700 });
    out.push({ label: 'FALSE', type: 'keyword', detail: texts('completion.detail.booleanValue'), apply: 'FALSE', boost: 1650 });
  }
  return out;
}

function usingColumns(inputs: OptionInputs): CompletionOption[] {
  const x = inputs.analysis.context;
  const word = x.prefix;
  const tables = (x.joinTables ?? []).map((source) => {
    const byName = new Map<string, ColumnRecord>();
    for (const column of inputs.columnsOf(source) ?? []) byName.set(column.name.toLowerCase(), column);
    return byName;
  });
  const unique = (range: Map<string, ColumnRecord>[], natural = false) => {
    const counts = new Map<string, number>();
    for (const table of range) {
      for (const [name, column] of table) if (!(natural && column.invisible)) counts.set(name, (counts.get(name) ?? 0) + 1);
    }
    return new Set([...counts].filter(([, count]) => count === 1).map(([name]) => name));
  };
  for (const merge of x.joinUsing?.merges ?? []) {
    const leftRange = tables.slice(merge.from, merge.split);
    const rightRange = tables.slice(merge.split, merge.to);
    const natural = merge.columns.length === 0;
    const leftUnique = unique(leftRange, natural);
    const rightUnique = unique(rightRange, natural);
    const names = natural ? [...leftUnique] : merge.columns;
    for (const name of names) {
      if (!leftUnique.has(name) || !rightUnique.has(name)) continue;
      const holder = rightRange.find((table) => table.has(name));
      holder?.delete(name);
    }
  }
  const rightCount = Math.max(1, x.joinRightTableCount ?? 1);
  const left = unique(tables.slice(0, Math.max(0, tables.length - rightCount)));
  const right = unique(tables.slice(Math.max(0, tables.length - rightCount)));
  const used = new Set(x.joinUsing?.usedColumns ?? []);
  const out: CompletionOption[] = [];
  for (const name of left) {
    if (!right.has(name) || used.has(name) || !matches(name, word)) continue;
    const column = tables.find((table) => table.has(name))?.get(name);
    const label = column?.name ?? name;
    out.push({ label, type: 'column', apply: quoteIdentifier(label), boost: matchScore(label, word) });
  }
  return out;
}
