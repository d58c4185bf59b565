import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SyntaxDiagnostic } from '../../commands/syntaxCheck.ts';
import type { CompletionAnalysis } from '../analysis/types.ts';
import { ANALYSIS_TIMEOUT_MS, createParserQueue, IDLE_STOP_MS, SYNTAX_TIMEOUT_MS, type WorkerLike } from './analysisQueue.ts';
import type { ParserRequest, ParserResponse } from './parserMessages.ts';

class FakeWorker implements WorkerLike {
  onmessage: ((event: MessageEvent<ParserResponse>) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  sent: ParserRequest[] = [];
  terminated = false;
  postMessage(message: ParserRequest) {
    this.sent.push(message);
  }
  terminate() {
    this.terminated = true;
  }
  answer(id: number, marker: string) {
    this.onmessage?.({ data: { id, analysis: { cteNames: [marker] } as unknown as CompletionAnalysis } } as MessageEvent<ParserResponse>);
  }
  answerSyntax(id: number, message: string) {
    const diagnostics: SyntaxDiagnostic[] = [{ from: 0, to: 1, severity: 'error', message }];
    this.onmessage?.({ data: { id, diagnostics } } as MessageEvent<ParserResponse>);
  }
  /** What was asked, in order: the SQL of completions, "check:<text>" for syntax checks. */
  asked() {
    return this.sent.map((sent) => (sent.kind === 'completion' ? sent.sql : `check:${sent.text}`));
  }
}

function setup() {
  const workers: FakeWorker[] = [];
  const queue = createParserQueue(() => {
    const worker = new FakeWorker();
    workers.push(worker);
    return worker;
  });
  return { workers, request: queue.analyse, checkSyntax: queue.checkSyntax, running: queue.running };
}

const marker = (analysis: CompletionAnalysis | null) => analysis?.cteNames[0] ?? null;

describe('analysis queue', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('stops the worker after a quiet minute and starts a new one for the next request', async () => {
    const { workers, request, checkSyntax, running } = setup();
    const editor = {};
    expect(running()).toBe(false);
    const first = request(editor, 'SELECT 1', 8);
    workers[0]!.answer(workers[0]!.sent[0]!.id, 'one');
    expect(marker(await first)).toBe('one');
    // A request within the minute keeps the same worker and starts the minute again.
    vi.advanceTimersByTime(IDLE_STOP_MS - 1);
    const check = checkSyntax(editor, 'SELEC');
    expect(workers).toHaveLength(1);
    workers[0]!.answerSyntax(workers[0]!.sent[1]!.id, 'bad');
    expect((await check).map((found) => found.message)).toEqual(['bad']);
    vi.advanceTimersByTime(IDLE_STOP_MS - 1);
    expect(workers[0]!.terminated).toBe(false);
    expect(running()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(workers[0]!.terminated).toBe(true);
    expect(running()).toBe(false);
    const again = request(editor, 'SELECT 2', 8);
    expect(workers).toHaveLength(2);
    workers[1]!.answer(workers[1]!.sent[0]!.id, 'two');
    expect(marker(await again)).toBe('two');
  });

  it('creates the worker on the first request and sends one request at a time', async () => {
    const { workers, request } = setup();
    expect(workers).toHaveLength(0);
    const editorA = {};
    const editorB = {};
    const first = request(editorA, 'SELECT 1', 8);
    const second = request(editorB, 'SELECT 2', 8);
    expect(workers).toHaveLength(1);
    expect(workers[0]!.asked()).toEqual(['SELECT 1']);
    workers[0]!.answer(workers[0]!.sent[0]!.id, 'one');
    expect(marker(await first)).toBe('one');
    expect(workers[0]!.asked()).toEqual(['SELECT 1', 'SELECT 2']);
    workers[0]!.answer(workers[0]!.sent[1]!.id, 'two');
    expect(marker(await second)).toBe('two');
  });

  it('answers a replaced request with null at once and sends only the newest text', async () => {
    const { workers, request } = setup();
    const editor = {};
    const inFlight = request(editor, 'S', 1);
    const replaced = request(editor, 'SE', 2);
    const newest = request(editor, 'SEL', 3);
    expect(await replaced).toBeNull();
    const worker = workers[0]!;
    worker.answer(worker.sent[0]!.id, 'first');
    expect(marker(await inFlight)).toBe('first');
    expect(worker.asked()).toEqual(['S', 'SEL']);
    worker.answer(worker.sent[1]!.id, 'newest');
    expect(marker(await newest)).toBe('newest');
  });

  it('ignores answers for other ids and from a worker that was replaced', async () => {
    const { workers, request } = setup();
    const pending = request({}, 'SELECT', 6);
    const worker = workers[0]!;
    worker.answer(worker.sent[0]!.id + 1, 'wrong');
    vi.advanceTimersByTime(ANALYSIS_TIMEOUT_MS);
    expect(await pending).toBeNull();
    expect(worker.terminated).toBe(true);
    worker.answer(worker.sent[0]!.id, 'late');
    const next = request({}, 'SELECT 1', 8);
    expect(workers).toHaveLength(2);
    workers[1]!.answer(workers[1]!.sent[0]!.id, 'fresh');
    expect(marker(await next)).toBe('fresh');
  });

  it('on a worker error every waiting caller gets null and the next request starts a new worker', async () => {
    const { workers, request } = setup();
    const inFlight = request({}, 'a', 1);
    const waiting = request({}, 'b', 1);
    workers[0]!.onerror?.(new Event('error'));
    expect(await inFlight).toBeNull();
    expect(await waiting).toBeNull();
    expect(workers[0]!.terminated).toBe(true);
    void request({}, 'c', 1);
    expect(workers).toHaveLength(2);
    expect(workers[1]!.asked()).toEqual(['c']);
  });

  it('a worker that cannot be created answers null, and a syntax check nothing', async () => {
    const queue = createParserQueue(() => {
      throw new Error('no workers here');
    });
    expect(await queue.analyse({}, 'x', 1)).toBeNull();
    expect(await queue.checkSyntax({}, 'x')).toEqual([]);
  });

  it('shares the worker with syntax checks: completion goes first, and the two kinds never replace each other', async () => {
    const { workers, request, checkSyntax, running } = setup();
    const editor = {};
    expect(running()).toBe(false);
    const other = {};
    const firstCheck = checkSyntax(editor, 'one');
    const otherCheck = checkSyntax(other, 'two');
    const completion = request(editor, 'SELECT', 6);
    const worker = workers[0]!;
    expect(workers).toHaveLength(1);
    worker.answerSyntax(worker.sent[0]!.id, 'first');
    expect((await firstCheck).map((d) => d.message)).toEqual(['first']);
    // The completion asked after the second check is sent before it.
    expect(worker.asked()).toEqual(['check:one', 'SELECT']);
    worker.answer(worker.sent[1]!.id, 'done');
    expect(marker(await completion)).toBe('done');
    expect(worker.asked()).toEqual(['check:one', 'SELECT', 'check:two']);
    worker.answerSyntax(worker.sent[2]!.id, 'second');
    expect((await otherCheck).map((d) => d.message)).toEqual(['second']);
  });

  it('gives a syntax check longer than a completion before restarting the worker', async () => {
    const { workers, checkSyntax } = setup();
    const check = checkSyntax({}, 'long script');
    vi.advanceTimersByTime(ANALYSIS_TIMEOUT_MS + 1);
    expect(workers[0]!.terminated).toBe(false);
    vi.advanceTimersByTime(SYNTAX_TIMEOUT_MS - ANALYSIS_TIMEOUT_MS);
    expect(workers[0]!.terminated).toBe(true);
    expect(await check).toEqual([]);
  });
});
