import { describe, expect, it } from 'vitest';
import { buildPromptText, tablesToSend, type PromptInput } from './promptText.ts';

const PREAMBLE = (dialect: string) =>
  `根据下列需求与表结构，给出可用的 ${dialect}。\n回答要简洁清晰：\n- 以可运行的 SQL 为主体（用 sql 代码块）\n- 最多一两句必要说明；不要复述表结构，不要长篇步骤，不要罗列无关备选方案`;

const ORDERS_DDL = 'CREATE TABLE `orders` (\n  `id` int NOT NULL\n)';
const base: PromptInput = { prompt: '', tables: [], knownTables: ['orders', 'users'], ddl: new Map(), dialect: 'MySQL' };

describe('buildPromptText', () => {
  it.each<[string, Partial<PromptInput>, string]>([
    [
      'a prompt and one table',
      { prompt: 'count @orders per day', tables: ['orders'], ddl: new Map([['orders', `\n${ORDERS_DDL}\n `]]) },
      `${PREAMBLE('MySQL')}\n\n## 需求\ncount orders per day\n\n## 表结构\n### orders\n\`\`\`sql\n${ORDERS_DDL}\n\`\`\``,
    ],
    [
      'tables without DDL and no prompt',
      { tables: ['orders', 'users'], ddl: new Map([['users', '  ']]) },
      `${PREAMBLE('MySQL')}\n\n## 需求\n（请在此补充具体需求）\n\n## 表结构\n### orders\n(无 DDL：orders)\n\n### users\n(无 DDL：users)`,
    ],
    ['an empty dialect reads SQL, no tables', { prompt: 'hi', dialect: '' }, `${PREAMBLE('SQL')}\n\n## 需求\nhi`],
    [
      'related SQL and an error',
      { prompt: 'why', sql: ' SELECT 1 ', error: 'Unknown column\n' },
      `${PREAMBLE('MySQL')}\n\n## 需求\nwhy\n\n## 相关 SQL\n\`\`\`sql\nSELECT 1\n\`\`\`\n\n## 错误信息\nUnknown column`,
    ],
  ])('%s', (_name, input, expected) => {
    expect(buildPromptText({ ...base, ...input })).toBe(expected);
  });
});

describe('tablesToSend', () => {
  it.each([
    [['users'], ['orders', 'users'], ['users', 'orders']],
    [[], [], []],
    [['a', 'b'], ['b'], ['a', 'b']],
  ])('%j then %j', (selected, mentioned, expected) => {
    expect(tablesToSend(selected, mentioned)).toEqual(expected);
  });
});
