// Features that must settle something before tabs close (a console's open transaction) plug in
// here; the shell asks them after the unsaved-script question.

type CloseGuard = (projectId: string, tabIds: readonly string[]) => Promise<boolean>;

const guards = new Set<CloseGuard>();

export function registerCloseGuard(guard: CloseGuard): () => void {
  guards.add(guard);
  return () => guards.delete(guard);
}

/** True when every guard lets the tabs close; false as soon as one says no. */
export async function passCloseGuards(projectId: string, tabIds: readonly string[]): Promise<boolean> {
  for (const guard of guards) if (!(await guard(projectId, tabIds))) return false;
  return true;
}
