// Work the first view does not need waits until that view is on screen: loading it earlier
// would only compete with the start for the network and the main thread.

import { MAIN_VIEW_PAINTED_MARK } from './startupMarks.ts';

let painted: () => void = () => {};
const mainViewPainted = new Promise<void>((resolve) => {
  painted = resolve;
});

/** Called once, in the frame after the main view first shows. */
export function markMainViewPainted(): void {
  performance.mark(MAIN_VIEW_PAINTED_MARK);
  painted();
}

/** Runs `work` once the main view has painted and the page is idle (or soon after). */
export function afterMainViewPainted(work: () => void): void {
  void mainViewPainted.then(() => {
    if (typeof requestIdleCallback === 'function') requestIdleCallback(() => work(), { timeout: 1000 });
    else setTimeout(work, 50);
  });
}
