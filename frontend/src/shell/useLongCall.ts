import { useCallback, useEffect, useRef, useState } from 'react';
import { isCancelError, type CancellablePromise } from '../bridge/client.ts';

export type LongCallState =
  | { status: 'idle' }
  | { status: 'running' }
  | { status: 'cancelled' }
  | { status: 'done' }
  | { status: 'error'; message: string };

/** Runs one cancellable call at a time and reports how it ended. */
export function useLongCall(start: () => CancellablePromise<unknown>) {
  const [state, setState] = useState<LongCallState>({ status: 'idle' });
  const current = useRef<CancellablePromise<unknown> | null>(null);

  const run = useCallback(() => {
    if (current.current) return;
    const call = start();
    current.current = call;
    setState({ status: 'running' });
    call.then(
      () => {
        if (current.current !== call) return;
        current.current = null;
        setState({ status: 'done' });
      },
      (error: unknown) => {
        if (current.current !== call) return;
        current.current = null;
        if (isCancelError(error)) setState({ status: 'cancelled' });
        else setState({ status: 'error', message: error instanceof Error ? error.message : String(error) });
      },
    );
  }, [start]);

  const stop = useCallback(() => {
    current.current?.cancel('manual-stop');
  }, []);

  useEffect(() => () => current.current?.cancel('unmounted'), []);

  return { state, run, stop };
}
