// The "@table" mentions of a prompt: which one the caret is in, which tables a text names,
// and the edits that insert or remove one.

const WORD_CHAR = /[A-Za-z0-9_]/;
const MENTION = /@([A-Za-z0-9_\u4e00-\u9fff]+)/g;

export interface ActiveMention {
  /** Index of the "@" in the prompt. */
  start: number;
  /** What was typed between the "@" and the caret. */
  query: string;
}

/** The mention the caret is typing, or null (no "@", an e-mail address, white space after it …). */
export function activeMention(text: string, caret: number): ActiveMention | null {
  const before = text.slice(0, caret);
  const at = before.lastIndexOf('@');
  if (at < 0) return null;
  if (at > 0 && WORD_CHAR.test(before[at - 1] ?? '')) return null;
  const query = before.slice(at + 1);
  if (/[\s@]/.test(query)) return null;
  return { start: at, query };
}

/** Tables of the list that the text mentions, in order of first appearance, each once. */
export function mentionedTables(text: string, tables: readonly string[]): string[] {
  const known = new Set(tables);
  const out: string[] = [];
  for (const match of text.matchAll(MENTION)) {
    const name = match[1] ?? '';
    if (known.has(name) && !out.includes(name)) out.push(name);
  }
  return out;
}

/** Rows of the mention list: names containing the query, minus the selected ones (unless one equals the query). */
export function mentionCandidates(query: string, tables: readonly string[], selected: readonly string[]): string[] {
  const needle = query.toLowerCase();
  const chosen = new Set(selected);
  return tables.filter((name) => {
    const lower = name.toLowerCase();
    if (!lower.includes(needle)) return false;
    return !chosen.has(name) || lower === needle;
  });
}

export interface PromptEdit {
  text: string;
  caret: number;
}

/** Puts "@name " in place of the mention being typed, or appends it when the text does not mention the table yet. */
export function insertMention(text: string, caret: number, name: string, tables: readonly string[]): PromptEdit {
  const active = activeMention(text, caret);
  if (active) {
    const inserted = `@${name} `;
    return { text: text.slice(0, active.start) + inserted + text.slice(caret), caret: active.start + inserted.length };
  }
  if (mentionedTables(text, tables).includes(name)) return { text, caret };
  const trimmed = text.replace(/\s+$/, '');
  const joined = `${trimmed}${trimmed === '' ? '' : ' '}@${name} `;
  return { text: joined, caret: joined.length };
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/** Drops every mention of the table (with one white space before it) and tidies the white space. */
export function removeMention(text: string, name: string): string {
  const mention = new RegExp(`\\s?@${escapeRegExp(name)}(?![A-Za-z0-9_\\u4e00-\\u9fff])`, 'g');
  return text.replace(mention, '').replace(/\s{2,}/g, ' ').replace(/^\s+/, '');
}

/** The prompt as it goes out: mentions of tables lose their "@", white space is tidied. */
export function cleanPrompt(text: string, tables: readonly string[]): string {
  const known = new Set(tables);
  const unmentioned = text.replace(MENTION, (whole, name: string) => (known.has(name) ? name : whole));
  return unmentioned.replace(/[ \t]+/g, ' ').replace(/(\r?\n){3,}/g, '\n\n').trim();
}
