// Ranks a long list of names off the page's thread, with the one matching rule of match.ts.
// The names come once per list; each query then sends only its tokens and gets the indices back.

import { rankMatches } from './match.ts';

export type RankRequest = { kind: 'names'; list: number; names: string[] } | { kind: 'query'; list: number; query: number; tokens: string[] };
export interface RankAnswer {
  list: number;
  query: number;
  indices: Int32Array;
}

let list = -1;
let names: string[] = [];

self.onmessage = (event: MessageEvent<RankRequest>) => {
  const request = event.data;
  if (request.kind === 'names') {
    list = request.list;
    names = request.names;
    return;
  }
  if (request.list !== list) return;
  const order = rankMatches(
    names.map((_, index) => index),
    request.tokens,
    (index) => names[index]!,
  );
  const indices = Int32Array.from(order);
  const answer: RankAnswer = { list, query: request.query, indices };
  (self as unknown as Worker).postMessage(answer, [indices.buffer]);
};
