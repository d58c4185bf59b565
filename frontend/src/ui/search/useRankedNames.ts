// The names matching a search, ranked, for lists of any length: short lists are ranked at once,
// long ones in a worker so that typing never waits for them (the last answer stays meanwhile).

import { useEffect, useMemo, useState } from 'react';
import { rankMatches } from './match.ts';
import type { RankAnswer, RankRequest } from './rankWorker.ts';

/** Below this many names ranking takes well under a frame. */
export const RANK_IN_PAGE_LIMIT = 2000;

let worker: Worker | null = null;
const listIds = new WeakMap<readonly string[], number>();
let nextId = 0;
let nextQuery = 0;
const waiting = new Map<number, (indices: Int32Array) => void>();

function rankWorker(): Worker {
  if (!worker) {
    worker = new Worker(new URL('./rankWorker.ts', import.meta.url), { type: 'module' });
    worker.onmessage = (event: MessageEvent<RankAnswer>) => {
      const done = waiting.get(event.data.query);
      waiting.delete(event.data.query);
      done?.(event.data.indices);
    };
  }
  return worker;
}

let listInWorker = -1;

/** The order of the names matching `tokens`, as indices into `names`, ranked in the worker. */
function rankElsewhere(names: readonly string[], tokens: readonly string[]): Promise<Int32Array> {
  const target = rankWorker();
  let list = listIds.get(names);
  if (list === undefined) {
    list = nextId++;
    listIds.set(names, list);
  }
  // The worker keeps one list: send it again whenever another one was ranked since.
  if (listInWorker !== list) {
    target.postMessage({ kind: 'names', list, names: [...names] } satisfies RankRequest);
    listInWorker = list;
  }
  const query = nextQuery++;
  return new Promise((resolve) => {
    waiting.set(query, resolve);
    target.postMessage({ kind: 'query', list, query, tokens: [...tokens] } satisfies RankRequest);
  });
}

export function useRankedNames(names: readonly string[], tokens: readonly string[]): readonly string[] {
  // The tokens by value: a new array with the same tokens ranks nothing again.
  const key = tokens.join(' ');
  const inPage = names.length <= RANK_IN_PAGE_LIMIT || tokens.length === 0;
  const direct = useMemo(() => (inPage ? rankMatches(names, key ? key.split(' ') : [], (name) => name) : null), [inPage, names, key]);
  const [ranked, setRanked] = useState<{ names: readonly string[]; key: string; result: readonly string[] } | null>(null);

  useEffect(() => {
    if (inPage) return;
    let current = true;
    void rankElsewhere(names, key.split(' ')).then((indices) => {
      if (!current) return;
      const result = Array.from(indices, (index) => names[index]!);
      setRanked({ names, key, result });
    });
    return () => {
      current = false;
    };
  }, [inPage, names, key]);

  if (direct) return direct;
  // Until the first answer for this list the whole list shows, as before any search.
  return ranked && ranked.names === names ? ranked.result : names;
}
