// The one matching rule of every finder in the app (sidebar, palettes, column jump):
// a name matches when it holds every token; shorter names holding the tokens rank higher.

export interface Match {
  score: number;
  /** Smallest index at which any token occurs; -1 without tokens. */
  position: number;
}

/** The query trimmed, lower-cased and split at white space. */
export function searchTokens(query: string): string[] {
  const trimmed = query.trim().toLowerCase();
  return trimmed ? trimmed.split(/\s+/) : [];
}

/** Null when `candidate` misses a token; without tokens everything matches with score 0. */
export function matchScore(candidate: string, tokens: readonly string[]): Match | null {
  if (tokens.length === 0) return { score: 0, position: -1 };
  const text = candidate.toLowerCase();
  const length = Math.max(1, text.length);
  let score = 0;
  let position = Number.POSITIVE_INFINITY;
  for (const token of tokens) {
    const at = text.indexOf(token);
    if (at < 0) return null;
    score += (token.length / length) * 1000;
    position = Math.min(position, at);
  }
  return { score, position };
}

export function matchesAll(candidate: string, tokens: readonly string[]): boolean {
  return matchScore(candidate, tokens) !== null;
}

const collator = new Intl.Collator(undefined, { sensitivity: 'base', numeric: true });

/**
 * The matching items, best first: score descending, then match position, then the text by
 * locale. Without tokens the items keep their order.
 */
export function rankMatches<T>(items: readonly T[], tokens: readonly string[], text: (item: T) => string): T[] {
  if (tokens.length === 0) return [...items];
  const scored: { item: T; name: string; match: Match }[] = [];
  for (const item of items) {
    const name = text(item);
    const match = matchScore(name, tokens);
    if (match) scored.push({ item, name, match });
  }
  scored.sort((a, b) => b.match.score - a.match.score || a.match.position - b.match.position || collator.compare(a.name, b.name));
  return scored.map((entry) => entry.item);
}

export interface TextPart {
  text: string;
  hit: boolean;
}

/** Splits `text` into plain and matching parts; longer tokens win where tokens overlap. */
export function highlightParts(text: string, tokens: readonly string[]): TextPart[] {
  if (!text) return [];
  const lower = text.toLowerCase();
  const marked = new Array<boolean>(text.length).fill(false);
  const ordered = [...new Set(tokens.filter(Boolean))].sort((a, b) => b.length - a.length);
  for (const token of ordered) {
    let from = 0;
    for (;;) {
      const at = lower.indexOf(token, from);
      if (at < 0) break;
      for (let i = at; i < at + token.length; i++) marked[i] = true;
      from = at + token.length;
    }
  }
  const parts: TextPart[] = [];
  for (let i = 0; i < text.length; i++) {
    const last = parts[parts.length - 1];
    if (last && last.hit === marked[i]) last.text += text[i];
    else parts.push({ text: text[i] ?? '', hit: marked[i] ?? false });
  }
  return parts;
}
