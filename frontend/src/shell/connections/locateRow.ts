// Scrolls the tree to a connection's (or one of its databases') row and flashes it.

const FIRST_TRY_MS = 80;
const RETRY_MS = 200;
const HIGHLIGHT_MS = 1800;
const HIGHLIGHT_CLASS = 'locate-highlight';

// Rows carry their ids in data attributes; comparing them avoids escaping ids in selectors.
function findRow(connId: string, database: string): HTMLElement | null {
  if (database) {
    for (const row of document.querySelectorAll<HTMLElement>('[data-database-row]')) {
      if (row.dataset.connectionId === connId && row.dataset.databaseRow === database) return row;
    }
  }
  for (const row of document.querySelectorAll<HTMLElement>('[data-connection-row]')) {
    if (row.dataset.connectionRow === connId) return row;
  }
  return null;
}

const highlightTimers = new WeakMap<HTMLElement, ReturnType<typeof setTimeout>>();

function flash(row: HTMLElement): void {
  row.scrollIntoView({ block: 'center', behavior: 'smooth' });
  const pending = highlightTimers.get(row);
  if (pending !== undefined) clearTimeout(pending);
  row.classList.add(HIGHLIGHT_CLASS);
  highlightTimers.set(
    row,
    setTimeout(() => {
      row.classList.remove(HIGHLIGHT_CLASS);
      highlightTimers.delete(row);
    }, HIGHLIGHT_MS),
  );
}

type RevealListener = (connId: string, database: string) => void;
const revealListeners = new Set<RevealListener>();

/** Database lists that draw only their visible rows bring the located one into the page. */
export function onRevealRequest(listener: RevealListener): () => void {
  revealListeners.add(listener);
  return () => revealListeners.delete(listener);
}

/** Gives the tree a moment to render the unfolded rows, then finds and shows the row. */
export function scheduleLocate(connId: string, database: string): void {
  setTimeout(() => {
    if (database) for (const listener of revealListeners) listener(connId, database);
    const row = findRow(connId, database);
    if (row) return flash(row);
    setTimeout(() => {
      const late = findRow(connId, database);
      if (late) flash(late);
    }, RETRY_MS);
  }, FIRST_TRY_MS);
}
