// Request tokens of each workspace: a newer run of a key makes the older one stale.

import { createLatestRequestGuard, type LatestRequestGuard } from '../../ui/latestRequest.ts';

const guards = new Map<string, LatestRequestGuard>();

export function requestTokens(projectId: string): LatestRequestGuard {
  let guard = guards.get(projectId);
  if (!guard) {
    guard = createLatestRequestGuard();
    guards.set(projectId, guard);
  }
  return guard;
}

export const execKey = (tabId: string) => `exec:${tabId}`;
export const ddlKey = (tabId: string) => `ddl:${tabId}`;
