// Shortens a text to the longest prefix that fits with "..."; cached, because scrolling repaints the same cells.

const FIT_LIMIT = 300;
const CACHE_LIMIT = 10_000;
const cache = new Map<string, string>();

export interface Measurer {
  font: string;
  measureText(text: string): { width: number };
}

export function fitText(ctx: Measurer, text: string, room: number): string {
  const input = text.length > FIT_LIMIT ? text.slice(0, FIT_LIMIT) : text;
  const key = `${ctx.font}\u0000${room}\u0000${input}`;
  const hit = cache.get(key);
  if (hit !== undefined) return hit;
  let out: string;
  if (ctx.measureText(input).width <= room) out = input;
  else {
    let lo = 0;
    let hi = input.length;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (ctx.measureText(`${input.slice(0, mid)}...`).width <= room) lo = mid;
      else hi = mid - 1;
    }
    out = lo > 0 ? `${input.slice(0, lo)}...` : ctx.measureText('...').width <= room ? '...' : '';
  }
  if (cache.size >= CACHE_LIMIT) cache.clear();
  cache.set(key, out);
  return out;
}
