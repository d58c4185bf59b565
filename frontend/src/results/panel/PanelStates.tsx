// What the panel shows when there is no grid: executing, ready, error, statement result, empty.

import { useTranslation } from 'react-i18next';
import { formatShortcutForDisplay } from '../../shell/shortcuts/index.ts';
import { showToast } from '../../ui/toast.ts';
import { copyToClipboard } from './clipboard.ts';
import type { ResultView } from './types.ts';
import { errorText } from '../../ui/errorText.ts';

export function UnboundState() {
  const { t } = useTranslation();
  return <div className="results-state results-state-plain">{t('dataResult.unbound')}</div>;
}

export function ReadyCard() {
  const { t } = useTranslation();
  return (
    <div className="results-state">
      <div className="results-card" data-testid="results-ready">
        <div className="results-card-title">{t('dataResult.readyToQuery')}</div>
        <div className="results-card-text">{t('dataResult.readyToQueryHint')}</div>
        <div className="results-card-hint">
          {t('dataResult.runCurrent')} <kbd>{formatShortcutForDisplay('Mod+Enter')}</kbd>
        </div>
      </div>
    </div>
  );
}

export function ViewState({ view, kind, onRevealError }: { view: ResultView; kind: 'console' | 'table'; onRevealError?: () => void }) {
  const { t } = useTranslation();
  const status = view.status ?? '';
  if (view.isExecuting) {
    return (
      <div className="results-state" data-testid="results-executing">
        <span className="results-spinner" />
        <div className="results-card-title">{t('dataResult.executing')}</div>
        {status && <div className="results-card-text">{status}</div>}
      </div>
    );
  }
  if (!view.result && !status) {
    if (kind === 'console') return <ReadyCard />;
    return (
      <div className="results-state">
        <span className="results-spinner" />
        <div className="results-card-text">{t('dataResult.loading')}</div>
      </div>
    );
  }
  if (view.isError) {
    const copy = () =>
      copyToClipboard(status).then(
        () => showToast(t('dataResult.copied'), 2000),
        (error: unknown) => showToast(t('dataResult.copyFailed', { message: errorText(error) }), 2500),
      );
    return (
      <div className="results-state">
        <div className="results-card results-card-error" data-testid="results-error">
          <div className="results-card-title">{t('dataResult.queryError')}</div>
          <pre className="results-card-message" data-native-clipboard="">
            {status}
          </pre>
          <div className="results-card-actions">
            <button type="button" className="results-tool" onClick={() => void copy()}>
              {t('dataResult.copyError')}
            </button>
            {onRevealError && (
              <button type="button" className="results-tool" data-testid="results-reveal-error" onClick={onRevealError}>
                {t('dataResult.revealError')}
              </button>
            )}
          </div>
        </div>
      </div>
    );
  }
  if (status) {
    const summary = view.runSummary ?? [];
    return (
      <div className="results-state">
        <div className="results-card" data-testid="results-statement">
          <div className="results-card-text">{status}</div>
          {summary.length > 0 && (
            <ol className="results-run-summary" data-testid="results-run-summary">
              {summary.map((line, index) => (
                <li key={index}>{line}</li>
              ))}
            </ol>
          )}
        </div>
      </div>
    );
  }
  return (
    <div className="results-state results-state-plain">{kind === 'console' ? t('dataResult.unbound') : t('common.rows', { count: 0 })}</div>
  );
}
