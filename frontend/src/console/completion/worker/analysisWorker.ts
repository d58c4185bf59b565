// The completion worker: parses off the UI thread and answers each request with its own id.

import { analyzeCompletion } from '../analysis/analyze.ts';
import type { AnalysisRequest, AnalysisResponse, CompletionAnalysis } from '../analysis/types.ts';

interface WorkerScope {
  onmessage: ((event: MessageEvent<AnalysisRequest>) => void) | null;
  postMessage(message: AnalysisResponse): void;
}

const scope = self as unknown as WorkerScope;

scope.onmessage = (event) => {
  const { id, sql, cursor } = event.data;
  let analysis: CompletionAnalysis | null = null;
  try {
    analysis = analyzeCompletion(sql, cursor);
  } catch (error) {
    console.error('Completion analysis failed', error);
  }
  scope.postMessage({ id, analysis });
};
