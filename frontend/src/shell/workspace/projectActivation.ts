// Which project is active after some projects were closed.

export function activeAfterClose(
  before: readonly string[],
  closed: ReadonlySet<string>,
  currentActive: string | null,
  requested?: string,
): string | null {
  const remaining = before.filter((id) => !closed.has(id));
  if (remaining.length === 0) return null;
  if (requested !== undefined && remaining.includes(requested)) return requested;
  if (currentActive !== null && remaining.includes(currentActive)) return currentActive;
  const oldIndex = currentActive === null ? -1 : before.indexOf(currentActive);
  if (oldIndex < 0) return remaining[remaining.length - 1] ?? null;
  return remaining[Math.min(oldIndex, remaining.length - 1)] ?? null;
}
