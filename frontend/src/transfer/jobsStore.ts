// Result export jobs of the whole window. Light on purpose: the results views read it to
// show "Exporting..." without loading the export code.

import { create } from 'zustand';

export type JobPhase = 'choosing' | 'starting' | 'exporting' | 'done' | 'cancelled' | 'error';

export interface ResultExportJob {
  id: string;
  /** The source: one active job per key. */
  key: string;
  name: string;
  phase: JobPhase;
  rowsExported: number;
  message: string;
  cancelling: boolean;
}

interface JobsState {
  jobs: ResultExportJob[];
  add(job: ResultExportJob): void;
  patch(id: string, patch: Partial<Omit<ResultExportJob, 'id' | 'key'>>): void;
  remove(id: string): void;
}

export const useResultExportJobs = create<JobsState>((set) => ({
  jobs: [],
  add: (job) => set((state) => ({ jobs: [...state.jobs, job] })),
  patch: (id, patch) => set((state) => ({ jobs: state.jobs.map((job) => (job.id === id ? { ...job, ...patch } : job)) })),
  remove: (id) => set((state) => ({ jobs: state.jobs.filter((job) => job.id !== id) })),
}));

export function isActiveJob(job: Pick<ResultExportJob, 'phase'>): boolean {
  return job.phase === 'choosing' || job.phase === 'starting' || job.phase === 'exporting';
}

export function activeJobFor(key: string): ResultExportJob | undefined {
  return useResultExportJobs.getState().jobs.find((job) => job.key === key && isActiveJob(job));
}

export function useIsExporting(key: string): boolean {
  return useResultExportJobs((state) => state.jobs.some((job) => job.key === key && isActiveJob(job)));
}
