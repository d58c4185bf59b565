import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { isCancelError, onEvent } from '../bridge/client.ts';
import { UpdateService } from '../bridge/methods.ts';
import { TestService } from '../bridge/testMethods.ts';
import { ErrorBoundary } from '../ui/ErrorBoundary.tsx';
import { hostServices } from '../ui/hostServices.ts';
import { PathDialogHost } from '../ui/PathDialog.tsx';
import { useLongCall } from './useLongCall.ts';

const LONG_CALL_MS = 30_000;

type VersionState = { status: 'loading' } | { status: 'ok'; version: string } | { status: 'error'; message: string };

let windowShown = false;

// The native window is created hidden; show it once the first frame exists so the
// user never sees an empty window.
function useShowWindowOnce() {
  useEffect(() => {
    if (windowShown) return;
    windowShown = true;
    (async () => {
      await hostServices.showWindow();
      await hostServices.focusWindow();
    })().catch((error: unknown) => console.error('failed to show the window', error));
  }, []);
}

function useAppVersion(): VersionState {
  const [state, setState] = useState<VersionState>({ status: 'loading' });
  useEffect(() => {
    const call = UpdateService.GetAppVersion();
    call.then(
      (version) => setState({ status: 'ok', version }),
      (error: unknown) => {
        if (isCancelError(error)) return;
        setState({ status: 'error', message: error instanceof Error ? error.message : String(error) });
      },
    );
    return () => call.cancel('unmounted');
  }, []);
  return state;
}

function useClock(): string | null {
  const [time, setTime] = useState<string | null>(null);
  useEffect(
    () => onEvent('time', (event) => setTime(typeof event.data === 'string' ? event.data : JSON.stringify(event.data))),
    [],
  );
  return time;
}

const startSleep = () => TestService.Sleep(LONG_CALL_MS);

function BridgeCheck() {
  const { t } = useTranslation();
  const version = useAppVersion();
  const time = useClock();
  const longCall = useLongCall(startSleep);
  const running = longCall.state.status === 'running';

  let outcome: string;
  switch (longCall.state.status) {
    case 'idle':
      outcome = t('diagnostics.idle');
      break;
    case 'running':
      outcome = t('diagnostics.running');
      break;
    case 'cancelled':
      outcome = t('diagnostics.cancelled');
      break;
    case 'done':
      outcome = t('diagnostics.done');
      break;
    case 'error':
      outcome = longCall.state.message;
      break;
  }

  return (
    <main className="page">
      <header>
        <h1>{t('app.name')}</h1>
        <p className="muted">{t('diagnostics.subtitle')}</p>
      </header>

      <section className="card">
        <dl>
          <dt>{t('diagnostics.version')}</dt>
          {version.status === 'ok' && <dd data-testid="app-version">{version.version}</dd>}
          {version.status === 'loading' && <dd className="muted">{t('common.loading')}</dd>}
          {version.status === 'error' && (
            <dd className="error" data-testid="app-version-error">
              {version.message}
            </dd>
          )}
          <dt>{t('diagnostics.clock')}</dt>
          <dd data-testid="clock-time" className={time === null ? 'muted' : undefined}>
            {time ?? t('diagnostics.clockWaiting')}
          </dd>
        </dl>
      </section>

      <section className="card">
        <h2>{t('diagnostics.longCall')}</h2>
        <p className="muted">{t('diagnostics.longCallHint')}</p>
        <div className="row">
          <button type="button" className="primary" data-testid="long-call-start" disabled={running} onClick={longCall.run}>
            {t('diagnostics.start')}
          </button>
          <button type="button" className="secondary" data-testid="long-call-stop" disabled={!running} onClick={longCall.stop}>
            {t('diagnostics.stop')}
          </button>
          <span
            data-testid="long-call-status"
            data-state={longCall.state.status}
            className={longCall.state.status === 'error' ? 'error' : undefined}
          >
            {outcome}
          </span>
        </div>
      </section>
    </main>
  );
}

export function App() {
  useShowWindowOnce();
  return (
    <ErrorBoundary>
      <BridgeCheck />
      <PathDialogHost />
    </ErrorBoundary>
  );
}
