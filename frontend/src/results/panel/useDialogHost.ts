// Several panels of one workspace may be mounted at once; only the first renders the dialogs.

import { useEffect, useId, useSyncExternalStore } from 'react';

const claims = new Map<string, string[]>();
const listeners = new Set<() => void>();

function notify() {
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useDialogHost(projectId: string): boolean {
  const id = useId();
  useEffect(() => {
    claims.set(projectId, [...(claims.get(projectId) ?? []), id]);
    notify();
    return () => {
      claims.set(projectId, (claims.get(projectId) ?? []).filter((c) => c !== id));
      notify();
    };
  }, [projectId, id]);
  return useSyncExternalStore(subscribe, () => claims.get(projectId)?.[0] === id);
}
