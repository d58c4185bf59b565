// The Markdown text handed to an outside assistant. Its preamble and headings are fixed texts,
// whatever the UI language: they address the assistant, not the user.

import { cleanPrompt } from './mentions.ts';

export interface PromptInput {
  prompt: string;
  /** Tables whose CREATE statements go along, in order. */
  tables: readonly string[];
  /** Every table of the database (a mention only counts for these). */
  knownTables: readonly string[];
  /** CREATE statement per table; missing or empty means none was found. */
  ddl: ReadonlyMap<string, string>;
  dialect: string;
  sql?: string;
  error?: string;
}

function fenced(language: string, body: string): string {
  return `\`\`\`${language}\n${body}\n\`\`\``;
}

export function buildPromptText(input: PromptInput): string {
  const dialect = input.dialect || 'SQL';
  const blocks: string[] = [
    [
      `根据下列需求与表结构，给出可用的 ${dialect}。`,
      '回答要简洁清晰：',
      '- 以可运行的 SQL 为主体（用 sql 代码块）',
      '- 最多一两句必要说明；不要复述表结构，不要长篇步骤，不要罗列无关备选方案',
    ].join('\n'),
  ];
  const requirement = cleanPrompt(input.prompt, input.knownTables);
  blocks.push(`## 需求\n${requirement || '（请在此补充具体需求）'}`);
  if (input.tables.length > 0) {
    const sections = input.tables.map((name) => {
      const ddl = (input.ddl.get(name) ?? '').trim();
      return `### ${name}\n${ddl ? fenced('sql', ddl) : `(无 DDL：${name})`}`;
    });
    blocks.push(`## 表结构\n${sections.join('\n\n')}`);
  }
  if (input.sql?.trim()) blocks.push(`## 相关 SQL\n${fenced('sql', input.sql.trim())}`);
  if (input.error?.trim()) blocks.push(`## 错误信息\n${input.error.trim()}`);
  return blocks.join('\n\n');
}

/** Selected tables first, then those only mentioned in the prompt, each once. */
export function tablesToSend(selected: readonly string[], mentioned: readonly string[]): string[] {
  return [...new Set([...selected, ...mentioned])];
}
