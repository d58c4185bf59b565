// The column order record kept in local storage per view and column set.

export const LAYOUT_PREFIX = 'pellory-data-grid-column-layout:';
export const LAYOUT_VERSION = 3;

export interface StorageLike {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem?(key: string): void;
}

export function layoutStorageKey(viewId: string, keys: readonly string[]): string {
  return `${LAYOUT_PREFIX}${viewId}\u0001${keys.join('\u0000')}`;
}

/** Stored keys that still exist in stored order, then the rest in result order. */
export function effectiveOrder(stored: readonly string[] | null, keys: readonly string[]): string[] {
  if (!stored) return [...keys];
  const present = new Set(keys);
  const seen = new Set<string>();
  const out: string[] = [];
  for (const key of stored) {
    if (present.has(key) && !seen.has(key)) {
      seen.add(key);
      out.push(key);
    }
  }
  for (const key of keys) if (!seen.has(key)) out.push(key);
  return out;
}

export function parseStoredOrder(raw: string | null, keys: readonly string[]): string[] | null {
  if (raw === null) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return null;
  }
  if (typeof parsed !== 'object' || parsed === null) return null;
  const record = parsed as { version?: unknown; columnSignature?: unknown; order?: unknown };
  if (record.version !== LAYOUT_VERSION || !Array.isArray(record.order)) return null;
  if (record.columnSignature !== keys.join('\u0000')) return null;
  return record.order.filter((entry): entry is string => typeof entry === 'string');
}

/** Storage keys of written records, least recently written first. */
export const LAYOUT_INDEX_KEY = 'pellory-data-grid-column-layouts';
/** Console result tabs get a new id on every run; their records beyond this many are dropped. */
export const RESULT_TAB_LAYOUT_LIMIT = 100;

function isResultTabKey(key: string): boolean {
  return key.startsWith(`${LAYOUT_PREFIX}subresult-`);
}

/** Records the write and drops the oldest result-tab records past the limit; table tabs are kept. */
export function touchLayoutIndex(storage: StorageLike, key: string): void {
  let index: string[] = [];
  try {
    const parsed: unknown = JSON.parse(storage.getItem(LAYOUT_INDEX_KEY) ?? '[]');
    if (Array.isArray(parsed)) index = parsed.filter((k): k is string => typeof k === 'string');
  } catch {
    index = [];
  }
  index = index.filter((k) => k !== key);
  index.push(key);
  let excess = index.filter(isResultTabKey).length - RESULT_TAB_LAYOUT_LIMIT;
  if (excess > 0) {
    index = index.filter((k) => {
      if (excess <= 0 || !isResultTabKey(k)) return true;
      excess--;
      storage.removeItem?.(k);
      return false;
    });
  }
  storage.setItem(LAYOUT_INDEX_KEY, JSON.stringify(index));
}

function defaultStorage(): StorageLike | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** Reads the stored order and writes the effective one back; storage failures only lose the order. */
export function syncColumnLayout(viewId: string, keys: readonly string[], storage = defaultStorage()): string[] {
  const key = layoutStorageKey(viewId, keys);
  let stored: string[] | null = null;
  try {
    stored = parseStoredOrder(storage?.getItem(key) ?? null, keys);
  } catch {
    stored = null;
  }
  const order = effectiveOrder(stored, keys);
  try {
    if (storage) {
      storage.setItem(key, JSON.stringify({ version: LAYOUT_VERSION, columnSignature: keys.join('\u0000'), order }));
      touchLayoutIndex(storage, key);
    }
  } catch {
    // Full or disabled storage: the order simply is not remembered.
  }
  return order;
}
