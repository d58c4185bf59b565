// The app's one analysis queue; the worker script is fetched on the first request.

import { createAnalysisQueue, type WorkerLike } from './analysisQueue.ts';

export const requestCompletionAnalysis = createAnalysisQueue(
  () => new Worker(new URL('./analysisWorker.ts', import.meta.url), { type: 'module' }) as unknown as WorkerLike,
);
