// Latest-request guard: an answer is applied only while its request is still the newest for its key.

export interface LatestRequestGuard {
  /** Starts a request for the key; the returned check stays true until a newer one starts. */
  begin(key: string): () => boolean;
  /** Makes every earlier request of the key stale (for example when its view closes). */
  invalidate(key: string): void;
}

export function createLatestRequestGuard(): LatestRequestGuard {
  const counters = new Map<string, number>();
  return {
    begin(key) {
      const mine = (counters.get(key) ?? 0) + 1;
      counters.set(key, mine);
      return () => counters.get(key) === mine;
    },
    invalidate(key) {
      counters.set(key, (counters.get(key) ?? 0) + 1);
    },
  };
}
