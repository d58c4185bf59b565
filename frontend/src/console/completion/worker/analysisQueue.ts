// The parser worker's queue. One request in flight at a time; each owner (editor) keeps at most
// one pending request of each kind, and a newer one replaces it. Completion goes before waiting
// syntax checks, so a keystroke's list waits for at most one check. A stuck worker is killed
// (completion after 5 s, a syntax check of a long script after 20 s) and the next request
// starts a new one. After a quiet minute the worker stops, giving back the grammar and the
// parser's caches (tens of MB); the next request starts it again.

import type { SyntaxDiagnostic } from '../../commands/syntaxCheck.ts';
import type { CompletionAnalysis } from '../analysis/types.ts';
import type { ParserQuestion, ParserRequest, ParserResponse } from './parserMessages.ts';

export const ANALYSIS_TIMEOUT_MS = 5000;
export const SYNTAX_TIMEOUT_MS = 20_000;
export const IDLE_STOP_MS = 60_000;

export interface WorkerLike {
  onmessage: ((event: MessageEvent<ParserResponse>) => void) | null;
  onerror: ((event: unknown) => void) | null;
  onmessageerror?: ((event: unknown) => void) | null;
  postMessage(message: ParserRequest): void;
  terminate(): void;
}

interface Pending {
  id: number;
  question: ParserQuestion;
  /** Called once: with the worker's answer, or null when there is none. */
  settle(reply: ParserResponse | null): void;
}

export type AnalysisRequester = (owner: object, sql: string, cursor: number) => Promise<CompletionAnalysis | null>;

export interface ParserQueue {
  analyse: AnalysisRequester;
  checkSyntax(owner: object, text: string): Promise<SyntaxDiagnostic[]>;
  /** Whether a worker is up (started and not stopped since). */
  running(): boolean;
}

export function createParserQueue(createWorker: () => WorkerLike): ParserQueue {
  const waiting = { completion: new Map<object, Pending>(), syntax: new Map<object, Pending>() };
  let inFlight: (Pending & { timer: ReturnType<typeof setTimeout> }) | null = null;
  let worker: WorkerLike | null = null;
  let nextId = 1;
  let idleTimer: ReturnType<typeof setTimeout> | null = null;

  const stopWhenQuiet = () => {
    if (idleTimer !== null) clearTimeout(idleTimer);
    idleTimer = setTimeout(() => {
      idleTimer = null;
      if (inFlight || waiting.completion.size > 0 || waiting.syntax.size > 0) return;
      const quiet = worker;
      worker = null;
      quiet?.terminate();
    }, IDLE_STOP_MS);
  };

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
      inFlight.settle(null);
      inFlight = null;
    }
    for (const queue of Object.values(waiting)) {
      for (const request of queue.values()) request.settle(null);
      queue.clear();
    }
  };

  const ensureWorker = (): WorkerLike => {
    if (worker) return worker;
    const created = createWorker();
    created.onmessage = (event) => {
      if (worker !== created || !inFlight || event.data?.id !== inFlight.id) return;
      clearTimeout(inFlight.timer);
      const done = inFlight;
      inFlight = null;
      done.settle(event.data);
      sendNext();
    };
    created.onerror = () => {
      if (worker === created) failAll();
    };
    created.onmessageerror = created.onerror;
    worker = created;
    return created;
  };

  const takeNext = (): Pending | undefined => {
    for (const queue of [waiting.completion, waiting.syntax]) {
      const first = queue.entries().next();
      if (!first.done) {
        queue.delete(first.value[0]);
        return first.value[1];
      }
    }
    return undefined;
  };

  const sendNext = () => {
    if (inFlight) return;
    const request = takeNext();
    if (!request) {
      if (worker) stopWhenQuiet();
      return;
    }
    if (idleTimer !== null) {
      clearTimeout(idleTimer);
      idleTimer = null;
    }
    const limit = request.question.kind === 'completion' ? ANALYSIS_TIMEOUT_MS : SYNTAX_TIMEOUT_MS;
    const timer = setTimeout(() => {
      console.error('The parser worker did not answer in time; restarting it');
      failAll();
    }, limit);
    inFlight = { ...request, timer };
    try {
      ensureWorker().postMessage({ ...request.question, id: request.id });
    } catch (error) {
      console.error('Parser worker failed', error);
      failAll();
    }
  };

  const enqueue = (owner: object, question: ParserQuestion, settle: Pending['settle']) => {
    const queue = waiting[question.kind];
    const replaced = queue.get(owner);
    // Map.set keeps the owner's place in line when its request is replaced.
    queue.set(owner, { id: nextId++, question, settle });
    replaced?.settle(null);
    sendNext();
  };

  return {
    analyse: (owner, sql, cursor) =>
      new Promise((resolve) => enqueue(owner, { kind: 'completion', sql, cursor }, (reply) => resolve(reply?.analysis ?? null))),
    checkSyntax: (owner, text) =>
      new Promise((resolve) => enqueue(owner, { kind: 'syntax', text }, (reply) => resolve(reply?.diagnostics ?? []))),
    running: () => worker !== null,
  };
}
