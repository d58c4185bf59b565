// The state of each console's own server session as the page knows it: open transaction,
// autocommit, and the statement a run failed on (marked in the editor).

import { create } from 'zustand';

export interface ConsoleSessionState {
  inTransaction: boolean;
  autocommit: boolean;
}

export interface ErrorMark {
  /** Editor offsets of the failing statement. */
  from: number;
  to: number;
  /** The editor line the server's text points at. */
  line: number;
}

interface ConsoleSessionsStore {
  sessions: Record<string, ConsoleSessionState>;
  errorMarks: Record<string, ErrorMark>;
  setSession(key: string, state: ConsoleSessionState | null): void;
  setErrorMark(key: string, mark: ErrorMark | null): void;
}

export const consoleKey = (projectId: string, tabId: string) => `${projectId}\u0000${tabId}`;

function without<T>(record: Record<string, T>, key: string): Record<string, T> {
  const { [key]: _gone, ...rest } = record;
  return rest;
}

export const useConsoleSessions = create<ConsoleSessionsStore>((set) => ({
  sessions: {},
  errorMarks: {},
  setSession: (key, state) =>
    set((store) => ({ sessions: state && (state.inTransaction || !state.autocommit) ? { ...store.sessions, [key]: state } : without(store.sessions, key) })),
  setErrorMark: (key, mark) => set((store) => ({ errorMarks: mark ? { ...store.errorMarks, [key]: mark } : without(store.errorMarks, key) })),
}));

export function consoleSession(projectId: string, tabId: string): ConsoleSessionState | undefined {
  return useConsoleSessions.getState().sessions[consoleKey(projectId, tabId)];
}

export function isInTransaction(projectId: string, tabId: string): boolean {
  return !!consoleSession(projectId, tabId)?.inTransaction;
}
