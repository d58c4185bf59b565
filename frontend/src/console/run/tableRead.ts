// Which table a statement reads from, for the column lookup after a successful run.

export interface TableRef {
  database?: string;
  table: string;
}

const unquote = (name: string) => name.replace(/``/g, '`');

// At the first FROM: `db`.`table`, else `table`, else plain db.table or table.
const FROM_TABLE = /\bFROM\s+(?:`((?:[^`]|``)+)`\.`((?:[^`]|``)+)`|`((?:[^`]|``)+)`|([A-Za-z0-9_]+)(?:\.([A-Za-z0-9_]+))?)/i;

export function tableReadBy(sql: string): TableRef | null {
  const match = FROM_TABLE.exec(sql);
  if (!match) return null;
  const [, quotedDb, quotedTable, quotedAlone, plainFirst, plainSecond] = match;
  if (quotedDb !== undefined && quotedTable !== undefined) return { database: unquote(quotedDb), table: unquote(quotedTable) };
  if (quotedAlone !== undefined) return { table: unquote(quotedAlone) };
  if (plainSecond !== undefined) return { database: plainFirst!, table: plainSecond };
  return { table: plainFirst! };
}
