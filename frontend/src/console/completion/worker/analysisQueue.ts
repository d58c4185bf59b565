// One request in flight at a time; each owner (editor) keeps at most one pending request, and a
// newer one replaces it. A stuck worker is killed after 5 s and the next request starts a new one.

import type { AnalysisRequest, AnalysisResponse, CompletionAnalysis } from '../analysis/types.ts';

export const ANALYSIS_TIMEOUT_MS = 5000;

export interface WorkerLike {
  onmessage: ((event: MessageEvent<AnalysisResponse>) => void) | null;
  onerror: ((event: unknown) => void) | null;
  onmessageerror?: ((event: unknown) => void) | null;
  postMessage(message: AnalysisRequest): void;
  terminate(): void;
}

type Resolve = (analysis: CompletionAnalysis | null) => void;

interface Pending {
  id: number;
  sql: string;
  cursor: number;
  resolve: Resolve;
}

export type AnalysisRequester = (owner: object, sql: string, cursor: number) => Promise<CompletionAnalysis | null>;

export function createAnalysisQueue(createWorker: () => WorkerLike): AnalysisRequester {
  const pending = new Map<object, Pending>();
  let inFlight: (Pending & { timer: ReturnType<typeof setTimeout> }) | null = null;
  let worker: WorkerLike | null = null;
  let nextId = 1;

  const failAll = () => {
    const current = worker;
    worker = null;
    try {
      current?.terminate();
    } catch {
      // Already gone.
    }
    if (inFlight) {
      clearTimeout(inFlight.timer);
      inFlight.resolve(null);
      inFlight = null;
    }
    for (const request of pending.values()) request.resolve(null);
    pending.clear();
  };

  const ensureWorker = (): WorkerLike => {
    if (worker) return worker;
    const created = createWorker();
    created.onmessage = (event) => {
      if (worker !== created || !inFlight || event.data?.id !== inFlight.id) return;
      clearTimeout(inFlight.timer);
      const done = inFlight;
      inFlight = null;
      done.resolve(event.data.analysis ?? null);
      sendNext();
    };
    created.onerror = () => {
      if (worker === created) failAll();
    };
    created.onmessageerror = created.onerror;
    worker = created;
    return created;
  };

  const sendNext = () => {
    if (inFlight) return;
    const first = pending.entries().next();
    if (first.done) return;
    const [owner, request] = first.value;
    pending.delete(owner);
    const timer = setTimeout(() => {
      console.error('Completion analysis timed out; restarting its worker');
      failAll();
    }, ANALYSIS_TIMEOUT_MS);
    inFlight = { ...request, timer };
    try {
      ensureWorker().postMessage({ id: request.id, sql: request.sql, cursor: request.cursor });
    } catch (error) {
      console.error('Completion worker failed', error);
      failAll();
    }
  };

  return (owner, sql, cursor) =>
    new Promise<CompletionAnalysis | null>((resolve) => {
      const replaced = pending.get(owner);
      const request = { id: nextId++, sql, cursor, resolve };
      // Map.set keeps the owner's place in line when its request is replaced.
      pending.set(owner, request);
      replaced?.resolve(null);
      sendNext();
    });
}
