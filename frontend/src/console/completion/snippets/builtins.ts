// The built-in snippets. The general set names its placeholders with plain words and only takes
// part in completion; the DDL set is written as templates and is what the snippet list shows.

export interface Snippet {
  id: string;
  prefix: string;
  description: string;
  body: string;
  isBuiltin: boolean;
}

const general = (id: string, prefix: string, description: string, lines: string[]): Snippet => ({
  id: `builtin-${id}`,
  prefix,
  description,
  body: lines.join('\n'),
  isBuiltin: true,
});

export const GENERAL_SNIPPETS: readonly Snippet[] = [
  general('sel', 'sel', 'select *', ['SELECT *', 'FROM table', 'LIMIT 100;']),
  general('ins', 'ins', 'insert into', ['INSERT INTO table (columns)', 'VALUES (values);']),
  general('upd', 'upd', 'update set', ['UPDATE table', 'SET column = value', 'WHERE condition;']),
  general('cte', 'cte', 'common table expression', ['WITH name AS (', '  SELECT columns', '  FROM table', ')', 'SELECT *', 'FROM name;']),
  general('join', 'join', 'join', ['JOIN table ON left_column = right_column']),
  general('case', 'case', 'case when', ['CASE', '  WHEN condition THEN value', '  ELSE default', 'END']),
  general('ct', 'ct', 'create table', ['CREATE TABLE table (', '  column type', ');']),
  general('ex', 'ex', 'exists', ['EXISTS (', '  SELECT 1', '  FROM table', '  WHERE condition', ')']),
  general('nex', 'nex', 'not exists', ['NOT EXISTS (', '  SELECT 1', '  FROM table', '  WHERE condition', ')']),
  general('at', 'at', 'alter table add column', ['ALTER TABLE table', 'ADD COLUMN column type;']),
  general('ci', 'ci', 'create index', ['CREATE INDEX idx_name', 'ON table (column);']),
];

const ddl = (id: string, prefix: string, description: string, lines: string[]): Snippet => ({
  id: `builtin_${id}`,
  prefix,
  description,
  body: lines.join('\n'),
  isBuiltin: true,
});

export const DDL_SNIPPETS: readonly Snippet[] = [
  ddl('add_col', 'addcol', 'Add Column', [
    'ALTER TABLE ${1:table_name} ADD COLUMN ${2:column_name} ${3:VARCHAR(255)} ${4:NOT NULL} ${5:DEFAULT ""} COMMENT "${6:comment}";',
  ]),
  ddl('mod_col', 'modcol', 'Modify Column', [
    'ALTER TABLE ${1:table_name} MODIFY COLUMN ${2:column_name} ${3:VARCHAR(255)} ${4:NOT NULL} ${5:DEFAULT ""} COMMENT "${6:comment}";',
  ]),
  ddl('drop_col', 'dropcol', 'Drop Column', ['ALTER TABLE ${1:table_name} DROP COLUMN ${2:column_name};']),
  ddl('add_idx', 'addidx', 'Add Index', ['ALTER TABLE ${1:table_name} ADD INDEX ${2:idx_name} (${3:column_name});']),
  ddl('add_uidx', 'adduidx', 'Add Unique Index', ['ALTER TABLE ${1:table_name} ADD UNIQUE INDEX ${2:idx_name} (${3:column_name});']),
  ddl('drop_idx', 'dropidx', 'Drop Index', ['ALTER TABLE ${1:table_name} DROP INDEX ${2:idx_name};']),
  ddl('create_db', 'createdb', 'Create Database', [
    'CREATE DATABASE IF NOT EXISTS ${1:database_name}',
    '  DEFAULT CHARACTER SET ${2:utf8mb4}',
    '  COLLATE ${3:utf8mb4_unicode_ci};',
  ]),
  ddl('create_table', 'createtb', 'Create Table', [
    'CREATE TABLE IF NOT EXISTS ${1:table_name} (',
    '  id BIGINT AUTO_INCREMENT PRIMARY KEY,',
    '  ${2:column_name} ${3:VARCHAR(255)} ${4:NOT NULL} COMMENT "${5:comment}",',
    '  created_at DATETIME DEFAULT CURRENT_TIMESTAMP,',
    '  updated_at DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP',
    ') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci COMMENT="${6:table_comment}";',
  ]),
  ddl('add_user', 'adduser', 'Add User', [
    "CREATE USER '${1:username}'@'${2:%}' IDENTIFIED BY '${3:password}';",
    "GRANT ALL PRIVILEGES ON ${4:*.*} TO '${1:username}'@'${2:%}';",
    'FLUSH PRIVILEGES;',
  ]),
  ddl('mod_user_pwd', 'modpwd', 'Change Password', [
    "ALTER USER '${1:username}'@'${2:%}' IDENTIFIED BY '${3:new_password}';",
    'FLUSH PRIVILEGES;',
  ]),
  ddl('drop_user', 'dropuser', 'Remove User', ["DROP USER '${1:username}'@'${2:%}';", 'FLUSH PRIVILEGES;']),
];

const PLACEHOLDER_WORDS = /\b(idx_name|left_column|right_column|columns|values|condition|column|default|value|name|type|table)\b/g;

/** The insertable template of a snippet: the general built-ins get their plain words as named fields. */
export function snippetTemplate(snippet: Pick<Snippet, 'id' | 'body'>): string {
  if (!snippet.id.startsWith('builtin-')) return snippet.body;
  return snippet.body.replace(PLACEHOLDER_WORDS, '${$1}');
}

export function snippetKey(snippet: Pick<Snippet, 'id' | 'prefix'>): string {
  return snippet.prefix.trim().toLowerCase() || snippet.id;
}
