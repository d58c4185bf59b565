// The app's one parser worker queue; the worker script is fetched on the first request.

import { createParserQueue, type WorkerLike } from './analysisQueue.ts';

const parserQueue = createParserQueue(
  () => new Worker(new URL('./analysisWorker.ts', import.meta.url), { type: 'module' }) as unknown as WorkerLike,
);

export const requestCompletionAnalysis = parserQueue.analyse;
export const requestSyntaxCheck = parserQueue.checkSyntax;
export const parserRunning = parserQueue.running;
